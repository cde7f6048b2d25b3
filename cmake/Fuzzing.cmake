# One libFuzzer program per reader of outside data (tests/fuzz), built whenever
# the compiler can link -fsanitize=fuzzer (clang). For useful runs configure a
# separate build with clang and ZELVARON_SANITIZE=ON (README, "Fuzzing").
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
check_cxx_source_compiles(
    "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput (const uint8_t*, size_t) { return 0; }"
    ZELVARON_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

if(ZELVARON_HAVE_LIBFUZZER)
    set(ZELVARON_FUZZ_READERS preset state archive layout picture font) # the order of zelv::fuzz::readers
    set(index 0)
    foreach(reader IN LISTS ZELVARON_FUZZ_READERS)
        add_executable(fuzz_${reader} tests/fuzz/targets/FuzzTarget.cpp tests/fuzz/FuzzEntryPoints.cpp)
        target_include_directories(fuzz_${reader} PRIVATE tests)
        target_compile_definitions(fuzz_${reader} PRIVATE ZELVARON_FUZZ_READER=${index})
        target_link_libraries(fuzz_${reader} PRIVATE ZelvaronCore ZelvaronResources)
        target_link_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer)
        zelvaron_warnings(fuzz_${reader})
        math(EXPR index "${index} + 1")
    endforeach()
endif()
