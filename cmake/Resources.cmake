# Resource data compiled into the app: each blob is a file produced at build
# time (by a tool in tools/) and embedded with the assembler's .incbin, which
# is far faster than turning megabytes into C++ source.
#
# A blob file registers itself with zelvaron_add_resource(name file) from one
# of the cmake/resource-*.cmake files; a blob nobody registered stays empty.

set(ZELVARON_RESOURCE_NAMES factory_presets sprite_archive)
set(ZELVARON_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${ZELVARON_RESOURCE_DIR})

function(zelvaron_add_resource name file)
    set_property(GLOBAL PROPERTY ZELVARON_RESOURCE_${name} ${file})
endfunction()

# Tests that run a generator again to compare its output with what is shipped:
# the test program depends on the tool and gets the given definitions.
# ZelvaronTests is defined after the resource files are read, hence the deferral.
function(zelvaron_tests_run_tool tool)
    set_property(GLOBAL APPEND PROPERTY ZELVARON_TEST_TOOLS ${tool})
    set_property(GLOBAL APPEND PROPERTY ZELVARON_TEST_TOOL_DEFINITIONS ${ARGN})
endfunction()

function(zelvaron_wire_test_tools)
    get_property(tools GLOBAL PROPERTY ZELVARON_TEST_TOOLS)
    get_property(definitions GLOBAL PROPERTY ZELVARON_TEST_TOOL_DEFINITIONS)
    if(TARGET ZelvaronTests AND tools)
        target_compile_definitions(ZelvaronTests PRIVATE ${definitions})
        add_dependencies(ZelvaronTests ${tools})
    endif()
endfunction()
cmake_language(DEFER CALL zelvaron_wire_test_tools)

file(GLOB ZELVARON_RESOURCE_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/resource-*.cmake)
foreach(script IN LISTS ZELVARON_RESOURCE_SCRIPTS)
    include(${script})
endforeach()

set(asm "${ZELVARON_RESOURCE_DIR}/BinaryResources.S")
set(asm_text "")
set(asm_deps "")
foreach(name IN LISTS ZELVARON_RESOURCE_NAMES)
    get_property(file GLOBAL PROPERTY ZELVARON_RESOURCE_${name})
    if(NOT file)
        set(file ${ZELVARON_RESOURCE_DIR}/${name}.empty)
        file(TOUCH ${file})
    endif()
    list(APPEND asm_deps ${file})
    string(APPEND asm_text
        "    .section .rodata.zelv_${name},\"a\"\n"
        "    .balign 16\n"
        "    .global zelv_res_${name}_begin\n"
        "zelv_res_${name}_begin:\n"
        "    .incbin \"${file}\"\n"
        "    .global zelv_res_${name}_end\n"
        "zelv_res_${name}_end:\n"
        "    .byte 0\n")
endforeach()
string(APPEND asm_text "    .section .note.GNU-stack,\"\",@progbits\n")
file(GENERATE OUTPUT ${asm} CONTENT "${asm_text}")

# Object libraries: their objects go straight into each program, so the link
# order against the core's static archive does not matter.
add_library(ZelvaronResources OBJECT ${asm} ${CMAKE_SOURCE_DIR}/src/resources/BinaryResources.cpp)
set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS "${asm_deps}")
target_include_directories(ZelvaronResources PRIVATE ${CMAKE_SOURCE_DIR}/src)

# Tools link this instead: they run before the blobs exist.
add_library(ZelvaronNoResources OBJECT ${CMAKE_SOURCE_DIR}/src/resources/NoResources.cpp)
target_include_directories(ZelvaronNoResources PRIVATE ${CMAKE_SOURCE_DIR}/src)
