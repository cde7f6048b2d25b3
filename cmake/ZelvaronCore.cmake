# One static library holds all system code and the JUCE modules it uses.
# JUCE's modules are interface libraries that add their sources to whoever
# links them, so they are linked PRIVATE here (compiled once) and their include
# folders and definitions are re-exported PUBLIC for every program that links
# the core.

set(ZELVARON_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats
    juce_audio_processors juce_audio_utils juce_dsp)

set(ZELVARON_JUCE_CONFIG
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_XRANDR=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

function(zelvaron_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wno-unused-parameter)
endfunction()

file(GLOB_RECURSE ZELVARON_CORE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(FILTER ZELVARON_CORE_SOURCES EXCLUDE REGEX "/src/processor/PluginEntry\\.cpp$")
list(FILTER ZELVARON_CORE_SOURCES EXCLUDE REGEX "/src/resources/.*\\.cpp$")

add_library(ZelvaronCore STATIC ${ZELVARON_CORE_SOURCES})
zelvaron_warnings(ZelvaronCore)

foreach(module IN LISTS ZELVARON_JUCE_MODULES)
    target_link_libraries(ZelvaronCore PRIVATE juce::${module})
    # -isystem keeps JUCE's own warnings out of ours.
    target_include_directories(ZelvaronCore SYSTEM PUBLIC
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(ZelvaronCore PUBLIC
        $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

find_package(EXPAT REQUIRED)
find_package(GIF REQUIRED)
find_package(Freetype REQUIRED)
find_package(nlohmann_json REQUIRED)

# Google Highway (headers only): the voice's SIMD passes, compiled for each
# instruction set and picked at run time by the voice's own CPU check (the
# build itself targets plain x86-64). Its library is not linked: it starts a
# timer with RDTSCP when loaded, which x86-64-v2 does not promise and which
# valgrind cannot run.
find_path(HWY_INCLUDE_DIR hwy/highway.h REQUIRED)
target_include_directories(ZelvaronCore SYSTEM PRIVATE ${HWY_INCLUDE_DIR})

target_link_libraries(ZelvaronCore
    PRIVATE juce::juce_recommended_config_flags
    PUBLIC png jpeg z EXPAT::EXPAT GIF::GIF Freetype::Freetype nlohmann_json::nlohmann_json)

target_include_directories(ZelvaronCore PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(ZelvaronCore PUBLIC
    ${ZELVARON_JUCE_CONFIG}
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1 JUCE_LOG_ASSERTIONS=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1 _NDEBUG=1>)
