// A libFuzzer target for one reader; the build compiles this file once per
// reader with ZELVARON_FUZZ_READER set to the reader's index in zelv::fuzz::readers.

#include "fuzz/FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    zelv::fuzz::readers[ZELVARON_FUZZ_READER].read (data, size);
    return 0;
}
