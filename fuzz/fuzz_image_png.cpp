// links: foundation
// Loads PNG files from fuzzer input.

#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzImageLoad(data, size, "input.png");
    return 0;
}
