// What the game tells the SDL underneath before it starts.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/host_video_environment.h"

using namespace Bounzel;

TEST(HostVideoEnvironment, ScalingKeepsToWholePixelsUnlessThePlayerChoseOtherwise) {
    const char* names[] = {"SDL12COMPAT_SCALE_METHOD", "SDL_RENDER_SCALE_QUALITY"};
    for (const char* name : names) unsetenv(name);
    // Both variables start unset here, so HostKeepScalingSharp sets each one to "nearest".
    HostKeepScalingSharp();
    for (const char* name : names) EXPECT_STREQ(std::getenv(name), "nearest") << name;
    setenv("SDL12COMPAT_SCALE_METHOD", "linear", 1);
    // A value already set, such as "linear", is kept.
    HostKeepScalingSharp();
    EXPECT_STREQ(std::getenv("SDL12COMPAT_SCALE_METHOD"), "linear");
    // Both are cleared again so later tests in the process start unset.
    for (const char* name : names) unsetenv(name);
}
