/*
 * Tests for CProgressLine writing into a temporary file. With a last argument of 1 it rewrites a
 * single line using carriage returns, and its destructor ends that line. With 0 it writes a whole
 * line for each tenth reached, and Finish adds the 100% line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/progress_line.h"

using Norv::CProgressLine;

namespace {

// Flushes and rewinds first, so everything written through the stream is read back from the start.
std::string Contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string out;
    for (int c; (c = std::fgetc(file)) != EOF;) out.push_back(static_cast<char>(c));
    return out;
}

}  // namespace

TEST(ProgressLine, RewritesOneLineOnATerminal) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        CProgressLine line("Building assets.bz", out, 1);
        auto report = line.Callback();
        // 0.001 and 0.004 still show 0%, so nothing new is written for them. 0.42 and 0.425 both
        // show 42%, and 2.0 is held at 100%, which leaves exactly three writes.
        for (float f : {0.0f, 0.001f, 0.004f, 0.42f, 0.425f, 2.0f}) report("member", f);
        EXPECT_EQ(line.GetShownPercent(), 100);
    }  // the destructor ends the line
    EXPECT_EQ(Contents(out), "\rBuilding assets.bz:   0%\rBuilding assets.bz:  42%\rBuilding assets.bz: 100%\n");
    std::fclose(out);
}

TEST(ProgressLine, WritesATenthPerLineElsewhere) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CProgressLine line("Building levels.bz", out, 0);
    for (int i = 0; i <= 35; ++i) line.Update(i / 100.0f);
    line.Finish();
    // The second Finish, and any Update after a Finish, add nothing to the output.
    line.Finish();  // once only
    line.Update(0.5f);
    EXPECT_EQ(Contents(out),
              "Building levels.bz:   0%\nBuilding levels.bz:  10%\nBuilding levels.bz:  20%\n"
              "Building levels.bz:  30%\nBuilding levels.bz: 100%\n");
    std::fclose(out);
}

TEST(ProgressLine, StaysSilentWhenNothingWasReported) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    { CProgressLine line("Building assets.bz", out, 1); }
    // When nothing was reported, the destructor does not write a newline either.
    EXPECT_EQ(Contents(out), "");
    std::fclose(out);
}
