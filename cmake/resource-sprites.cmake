# The sprite archive: the artwork tool paints every panel sprite, writes the
# layout file and packs both with the panel font (fixed timestamps, so the
# same font always gives the same archive). Only the generator is kept in
# the repository; the archive is made in every build.

set(ZELVARON_PANEL_FONT ${CMAKE_SOURCE_DIR}/third_party/downloads/BarlowCondensed-SemiBold.ttf)
if(NOT EXISTS ${ZELVARON_PANEL_FONT})
    # Normally installed by scripts/install-deps.sh; fetch it now if that was skipped.
    execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-font.sh RESULT_VARIABLE fetch_result)
    if(NOT fetch_result EQUAL 0 OR NOT EXISTS ${ZELVARON_PANEL_FONT})
        message(FATAL_ERROR "The panel font is missing: run scripts/fetch-font.sh")
    endif()
endif()

set(ZELVARON_SPRITE_ARCHIVE ${ZELVARON_RESOURCE_DIR}/sprite_archive.zip)

add_custom_command(
    OUTPUT ${ZELVARON_SPRITE_ARCHIVE}
    COMMAND artwork --font ${ZELVARON_PANEL_FONT} --out ${ZELVARON_SPRITE_ARCHIVE}
    DEPENDS artwork ${ZELVARON_PANEL_FONT}
    COMMENT "Painting the panel sprites"
    VERBATIM)

zelvaron_add_resource(sprite_archive ${ZELVARON_SPRITE_ARCHIVE})

# The artwork tests run the tool again and compare with the embedded archive.
zelvaron_tests_run_tool(artwork
    ZELVARON_ARTWORK_TOOL="$<TARGET_FILE:artwork>"
    ZELVARON_PANEL_FONT="${ZELVARON_PANEL_FONT}")

# A picture of the whole panel for people to judge the artwork, on demand:
#   cmake --build <build> --target artwork_preview
add_custom_target(artwork_preview
    COMMAND artwork --font ${ZELVARON_PANEL_FONT} --out ${CMAKE_BINARY_DIR}/artwork-preview/sprite_archive.zip
            --preview ${CMAKE_BINARY_DIR}/artwork-preview/panel.png
            --showcase ${CMAKE_BINARY_DIR}/artwork-preview/panel-lit.png
            --silent ${CMAKE_BINARY_DIR}/artwork-preview/panel-silent.png
    DEPENDS artwork
    COMMENT "Composing the panel previews in ${CMAKE_BINARY_DIR}/artwork-preview"
    VERBATIM)
