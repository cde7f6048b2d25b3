# Every folder under tools/ with C++ sources becomes one console program that
# links the core (and the resource stub, so tools never depend on their own output).
file(GLOB ZELVARON_TOOL_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tools/*)
foreach(tool_dir IN LISTS ZELVARON_TOOL_DIRS)
    if(IS_DIRECTORY ${tool_dir})
        file(GLOB tool_sources CONFIGURE_DEPENDS ${tool_dir}/*.cpp)
        if(tool_sources)
            get_filename_component(tool_name ${tool_dir} NAME)
            add_executable(${tool_name} ${tool_sources})
            target_link_libraries(${tool_name} PRIVATE ZelvaronCore ZelvaronNoResources)
            zelvaron_warnings(${tool_name})
        endif()
    endif()
endforeach()
