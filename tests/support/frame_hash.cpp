/*
 * Pins composed frames by a 64-bit FNV-1a hash and reports mismatches as gtest assertions.
 * FrameHash mixes in the width, height and format as four bytes each, then each row's visible
 * bytes. FrameMatches compares the result with the pinned value. On a mismatch it prints both
 * hashes as literals that can be pasted into the test, and WriteOut saves the frame as a BMP when
 * BOUNZEL_GOLDEN_DIR names a folder.
 */
#include "support/frame_hash.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/file.h"

namespace BounzelTest {

namespace {

// The FNV-1a 64-bit offset basis and prime: each byte is XORed into the hash, which is then
// multiplied by the prime, wrapping modulo 2^64.
constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kPrime = 0x100000001b3ull;

void Mix(uint64_t& hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= kPrime;
    }
}

void MixInt(uint64_t& hash, int32_t value) {
    // The bytes are taken lowest first by shifting, so the hash comes out the same on little- and
    // big-endian hosts.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Mix(hash, bytes, sizeof bytes);
}

std::string Hex(uint64_t value) {
    char text[32];
    // Printed as a C++ literal, zero-padded to 16 hex digits, so the failure text can be copied
    // straight over the pinned value.
    std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", value);
    return text;
}

// Where the frame went, or why it did not.
std::string WriteOut(const Norv::CImage& frame, const std::string& name) {
    const char* folder = std::getenv("BOUNZEL_GOLDEN_DIR");
    // An empty value counts the same as an unset one.
    if (!folder || !*folder) return "set BOUNZEL_GOLDEN_DIR to a folder to get the frame as a picture";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = (std::filesystem::path(folder) / (name + ".bmp")).string();
    Norv::CImage copy;
    Norv::CDiskFile file;
    // A failure from create_directories shows up here, as the open failing.
    if (!copy.Copy(frame) || !file.Open(path.c_str(), Norv::kModeWriteNew) || !copy.Save(file))
        return "could not write " + path;
    return "written to " + path;
}

}  // namespace

uint64_t FrameHash(const Norv::CImage& frame) {
    uint64_t hash = kOffsetBasis;
    MixInt(hash, frame.GetWidth());
    MixInt(hash, frame.GetHeight());
    MixInt(hash, static_cast<int32_t>(frame.GetFormat()));
    // A frame without pixels hashes its size and format alone.
    if (!frame.HasPixels()) return hash;
    const size_t rowBytes = static_cast<size_t>(frame.GetWidth()) * static_cast<size_t>(frame.GetBytesPerPixel());
    for (int y = 0; y < frame.GetHeight(); ++y) Mix(hash, frame.GetRow(y), rowBytes);
    return hash;
}

::testing::AssertionResult FrameMatches(const Norv::CImage& frame, uint64_t pinned, const std::string& name) {
    const uint64_t hash = FrameHash(frame);
    if (hash == pinned) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame \"" << name << "\" hashes to " << Hex(hash) << ", pinned "
                                         << Hex(pinned) << " (" << WriteOut(frame, name) << ")";
}

}  // namespace BounzelTest
