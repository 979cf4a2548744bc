// links: audio
// Music comes from disk as MP3 files read whole into memory and decoded as they play.
#include "fuzz_music_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMusic(Bounzel::CAudioDecoder::OpenMp3(data, size), data, size);
    return 0;
}
