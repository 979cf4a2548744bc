#pragma once
// Golden frames: a whole composed picture pinned by a hash of its pixels, so that any
// change to a drawing path (a blend, a clip, a mask, a font metric, a cell blit) shows
// as a changed frame, wherever in the picture it lands.
//
// The hash is 64-bit FNV-1a over the frame's size and format and then its visible pixel
// bytes, row by row (the padding between rows is left out, so the pitch does not count).
//
// Re-pinning after an intended change: run the test; the failure prints the new hash.
// Set BOUNZEL_GOLDEN_DIR to a folder and run again to get each failing frame written
// there as "<name>.bmp"; look at it, and when it shows what the change meant to draw,
// copy the printed hash over the pinned one in the test.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "foundation/image.h"

namespace BounzelTest {

uint64_t FrameHash(const Norv::CImage& frame);

// Success when the frame's hash is the pinned one; otherwise a failure that names the
// frame and both hashes, with the frame written out when BOUNZEL_GOLDEN_DIR is set.
::testing::AssertionResult FrameMatches(const Norv::CImage& frame, uint64_t pinned, const std::string& name);

}  // namespace BounzelTest
