# The factory bank: every Assets/presets/**/*.zelvpreset plus the read-me,
# packed by the presetbank tool into a deflated ZIP with fixed timestamps.
# Listing the documents as dependencies repacks the archive when one changes.

file(GLOB_RECURSE ZELVARON_FACTORY_PRESET_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/Assets/presets/*.zelvpreset)

set(ZELVARON_FACTORY_PRESET_ARCHIVE ${ZELVARON_RESOURCE_DIR}/factory_presets.zip)

add_custom_command(
    OUTPUT ${ZELVARON_FACTORY_PRESET_ARCHIVE}
    COMMAND presetbank pack ${ZELVARON_FACTORY_PRESET_ARCHIVE} ${CMAKE_SOURCE_DIR}/Assets/presets
    DEPENDS presetbank ${ZELVARON_FACTORY_PRESET_FILES} ${CMAKE_SOURCE_DIR}/Assets/presets/ReadMe.txt
    COMMENT "Packing the factory presets"
    VERBATIM)

zelvaron_add_resource(factory_presets ${ZELVARON_FACTORY_PRESET_ARCHIVE})

# A test authors the bank again and compares it with the shipped documents.
zelvaron_tests_run_tool(presetbank
    ZELVARON_PRESETBANK_TOOL="$<TARGET_FILE:presetbank>"
    ZELVARON_PRESETS_DIR="${CMAKE_SOURCE_DIR}/Assets/presets")
