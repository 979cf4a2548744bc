// The display over SDL's dummy driver, and over a stand-in video device for the
// double-buffered hardware screens the dummy driver never gives.

#include <SDL/SDL.h>

#include "graphics/display.h"
#include "graphics_test_support.h"

using namespace GraphicsTest;
using Bounzel::CBlendFade;
using Bounzel::CDisplay;
using Bounzel::CDisplaySurface;

namespace {

// Hands out 32-bit surfaces that claim to be double-buffered hardware screens, or none.
class CFakeDevice : public Bounzel::CVideoDevice {
public:
    // Records the flags and depth CDisplay asked for so tests can check them. The depth is ignored
    // and a 32-bit surface is always returned, unless refuse is set; then the SDL error text is
    // set and null is returned, and RefusedModeFailsWithTheHostsReason expects that text in the
    // log.
    SDL_Surface* SetVideoMode(int width, int height, int depth, Uint32 flags) override {
        lastFlags = flags;
        lastDepth = depth;
        if (refuse) {
            SDL_SetError("no such mode here");
            return nullptr;
        }
        SDL_Surface* s = SDL_CreateRGBSurface(0, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        // Claiming hardware double buffering is what makes CDisplay treat this as a flipping
        // screen. The tests then expect IsDoubleBuffered to be true and back buffers to be made
        // even when none were asked for.
        if (s && flipping) s->flags |= SDL_HWSURFACE | SDL_DOUBLEBUF;
        return s;
    }
    // Counts the flips, so tests can tell how many frames Present or ShowPicture handed to the
    // device.
    int Flip(SDL_Surface*) override {
        ++flips;
        return 0;
    }
    bool refuse = false;
    bool flipping = true;
    int flips = 0;
    Uint32 lastFlags = 0;
    int lastDepth = 0;
};

class DisplayTest : public CSdlVideoTest {
protected:
    // Fills the whole surface with one packed colour between Lock and Unlock. A failed ASSERT here
    // returns from this helper only, not from the test.
    static void Paint(CDisplaySurface& surface, uint32_t colour) {
        ASSERT_TRUE(surface.Lock());
        surface.View().Clear(Norv::CColour::FromPacked(colour), false);
        surface.Unlock();
    }
    // Returns 0xDEADBEEF when the lock fails, a sentinel that the 8-bit case compares against.
    static uint32_t PixelOf(CDisplaySurface& surface, int x, int y) {
        if (!surface.Lock()) return 0xDEADBEEF;
        uint32_t p = surface.View().GetPixel(x, y);
        surface.Unlock();
        return p;
    }
};

}  // namespace

TEST_F(DisplayTest, WindowedRequestsAreThirtyTwoBitsAndDrawStraightIntoTheScreen) {
    CDisplay display;
    // Asking for 16 bits in a window still gives 32, no back buffer and drawing straight into the
    // screen.
    ASSERT_TRUE(display.SetDisplay(false, 640, 480, 16, false));
    EXPECT_EQ(display.GetBitsPerPixel(), 32);
    EXPECT_FALSE(display.IsSoftwareBackBuffer());
    EXPECT_FALSE(display.IsDoubleBuffered());
    EXPECT_EQ(&display.GetDrawTarget(), &display.GetScreen());
    EXPECT_EQ(display.GetBackBuffer(0).GetSurface(), nullptr);
    // The whole log block must appear in this order. LogText is printed on failure to show what
    // was logged instead.
    EXPECT_TRUE(Logged("\r\nCDisplay::SetDisplay\r\nWindowed 640 x 480 x 32\r\nSet Video Mode OK\r\nSINGLE buffered\r\n"
                       "Got Video Mode 640 x 480 x 32\r\nSDL_VideoInfo\r\nhw_available: \t"))
        << LogText();
    EXPECT_TRUE(Logged("\r\nvfmt:\r\n\tBPP: \t"));
    EXPECT_FALSE(Logged("Reseting Display"));
    // A second SetDisplay on the same display logs that it is resetting, and this time honours the
    // request for a back buffer.
    ASSERT_TRUE(display.SetDisplay(false, 640, 480, 32, true));
    EXPECT_TRUE(Logged("\r\nReseting Display\r\nWindowed 640 x 480 x 32 software back buffer\r\n"));
    EXPECT_TRUE(display.IsSoftwareBackBuffer());  // asked for, so given
    EXPECT_TRUE(Logged("Created buffer 2"));
}

// Full screen at 16, 24 and 8 bits keeps the depth asked for and draws into back buffer 0, which
// Present converts into the screen.
TEST_F(DisplayTest, OtherDepthsGetBackBuffersThatPresentConvertsToTheScreen) {
    struct SCase {
        int depth;
    } cases[] = {{16}, {24}, {8}};
    for (const auto& c : cases) {
        CDisplay display;
        ASSERT_TRUE(display.SetDisplay(true, 640, 480, c.depth, false)) << c.depth;
        EXPECT_EQ(display.GetBitsPerPixel(), c.depth);
        EXPECT_TRUE(display.IsSoftwareBackBuffer()) << c.depth;
        EXPECT_FALSE(display.IsDoubleBuffered());
        EXPECT_EQ(&display.GetDrawTarget(), &display.GetBackBuffer(0));  // single buffered: always buffer 1
        Paint(display.GetDrawTarget(), 0xFFC0A050);
        display.Present();
        EXPECT_EQ(&display.GetDrawTarget(), &display.GetBackBuffer(0));
        if (c.depth == 8) {
            // An 8-bit pixel is a palette index chosen by SDL, so only the successful lock is
            // checked.
            EXPECT_NE(PixelOf(display.GetScreen(), 5, 5), 0xDEADBEEFu);  // palette mapped by SDL
        } else {
            // The colour as the screen's format stores it.
            Norv::CImage one(1, 1, display.GetScreen().View().GetDescriptor());
            one.SetPixel(0, 0, 0xFFC0A050);
            EXPECT_EQ(PixelOf(display.GetScreen(), 639, 479), one.GetPixel(0, 0)) << c.depth;
            EXPECT_NE(one.GetPixel(0, 0) & 0xFFFFFF, 0u);
        }
    }
}

// The flags are compared with both the named constant and its literal value, so a change to either
// is caught.
TEST_F(DisplayTest, DoubleBufferedScreensAlternateTheTwoBackBuffers) {
    CFakeDevice device;
    CDisplay display(&device);
    ASSERT_TRUE(display.SetDisplay(true, 640, 480, 32, false));
    EXPECT_EQ(device.lastFlags, CDisplay::kFullScreenFlags);
    EXPECT_EQ(device.lastFlags, 0xD0000001u);
    EXPECT_TRUE(display.IsDoubleBuffered());
    EXPECT_TRUE(display.IsSoftwareBackBuffer());  // forced, although not asked for
    EXPECT_TRUE(Logged("DOUBLE buffered"));
    CDisplaySurface* b1 = &display.GetBackBuffer(0);
    CDisplaySurface* b2 = &display.GetBackBuffer(1);
    // The draw target alternates, starting with buffer 1. Frame 0 draws b2, which then becomes the
    // front buffer, so frame 1 draws b1. The target is never the buffer being shown.
    for (int frame = 0; frame < 4; ++frame) {
        CDisplaySurface* target = &display.GetDrawTarget();
        EXPECT_EQ(target, frame % 2 == 0 ? b2 : b1) << frame;
        EXPECT_NE(&display.GetFrontBuffer(), target);
        // frame + 1 times 0x10101 gives 0x010101, 0x020202 and so on. Each frame has its own grey,
        // so a buffer left over from a previous frame would show.
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(frame + 1) * 0x10101u;
        Paint(*target, colour);
        display.Present();
        // What was drawn is on the screen, and the buffer shown is now the front buffer.
        EXPECT_EQ(PixelOf(display.GetScreen(), 3, 3) | 0xFF000000u, colour);
        EXPECT_EQ(&display.GetFrontBuffer(), target);
    }
    // One flip for each of the four Present calls.
    EXPECT_EQ(device.flips, 4);
}

// With the mode refused, SetDisplay fails with window flags, logs SDL's reason and leaves no
// screen. Present must then do nothing and never flip.
TEST_F(DisplayTest, RefusedModeFailsWithTheHostsReason) {
    CFakeDevice device;
    device.refuse = true;
    CDisplay display(&device);
    EXPECT_FALSE(display.SetDisplay(false, 640, 480, 32, false));
    EXPECT_EQ(device.lastFlags, CDisplay::kWindowFlags);
    EXPECT_TRUE(Logged("\r\nSet Video Mode FAILED!\r\nSDL Error: no such mode here"));
    EXPECT_EQ(display.GetScreen().GetSurface(), nullptr);
    display.Present();  // nothing to show, nothing breaks
    EXPECT_EQ(device.flips, 0);
}

TEST_F(DisplayTest, TransitionsBlendThePresentedFramesUntilTheyEnd) {
    // A window drawn straight into (the screen is copied aside for the blend), full screen
    // at 16 bits (blended aside, then converted) and a window with back buffers (blended
    // straight onto the screen).
    struct SCase {
        int depth;
        bool backBuffers;
        bool usesPicture;
    } cases[] = {{32, false, true}, {16, true, true}, {32, true, false}};
    for (const auto& c : cases) {
        const int depth = c.depth;
        double now = 0.0;
        CDisplay display;
        // Only the 16-bit case is full screen.
        ASSERT_TRUE(display.SetDisplay(depth == 16, 640, 480, depth, c.backBuffers));
        auto snapshot = std::make_unique<Norv::CImage>(640, 480, Norv::BGRA_8888);
        snapshot->Clear(Norv::CColour(0, 0, 0, 255), false);
        // The snapshot's ownership passes to the fade. The clock lambda reads now by reference, so
        // the test moves the fade's time by assigning now.
        display.SetTransition(std::make_unique<CBlendFade>(snapshot.release(), true, [&] { return now; }));
        ASSERT_TRUE(display.HasTransition());
        EXPECT_FALSE(display.GetTransition()->IsActive());
        display.StartTransition();
        EXPECT_TRUE(display.GetTransition()->IsActive());

        now = 0.3;
        Paint(display.GetDrawTarget(), 0xFFF8F8F8);
        display.Present();
        EXPECT_EQ(display.HasTransitionImage(), c.usesPicture) << depth;
        const uint32_t half = PixelOf(display.GetScreen(), 10, 10);
        // Half way through, the red channel should be near 0xF8 blended with black: 248 * 127 /
        // 256 = 123, within 8 either way.
        EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 0xF8 * 127 / 256, 8) << depth;

        // By 0.7 the fade is over. This Present removes the transition and its image, and the next
        // frame shows unblended.
        now = 0.7;
        Paint(display.GetDrawTarget(), 0xFFF8F8F8);
        display.Present();
        EXPECT_FALSE(display.HasTransition()) << depth;
        EXPECT_FALSE(display.HasTransitionImage());
        Paint(display.GetDrawTarget(), 0xFFF8F8F8);
        display.Present();
        // The low three bits of each channel are masked off because 16 bits cannot hold 0xF8F8F8
        // exactly.
        EXPECT_EQ(PixelOf(display.GetScreen(), 10, 10) & 0xF8F8F8, 0xF8F8F8u) << depth;
    }
}

// At 8 bits SetTransition destroys the fade at once, which the CWatch destructor flags, and
// nothing is installed.
TEST_F(DisplayTest, NoTransitionIsShownAtEightBits) {
    CDisplay display;
    ASSERT_TRUE(display.SetDisplay(true, 640, 480, 8, true));
    ASSERT_EQ(display.GetBitsPerPixel(), 8);
    bool destroyed = false;
    struct CWatch : Bounzel::CCrossFade {
        explicit CWatch(bool& flag) : CCrossFade(nullptr, false), m_flag(flag) {}
        ~CWatch() override { m_flag = true; }
        bool& m_flag;
    };
    display.SetTransition(std::make_unique<CWatch>(destroyed));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(display.HasTransition());
    // The start screen goes through SDL's palette mapping, like every 8-bit frame.
    Norv::CImage picture(640, 480, Norv::BGRA_8888);
    picture.Clear(Norv::CColour(255, 255, 255, 255), false);
    display.ShowPicture(picture);
    display.Present();
}

// On a flipping screen ShowPicture flips twice and leaves the picture in the screen and in both
// back buffers.
TEST_F(DisplayTest, ShowPictureFillsTheScreenAndBothBackBuffers) {
    CFakeDevice device;
    CDisplay display(&device);
    ASSERT_TRUE(display.SetDisplay(true, 640, 480, 32, true));
    Norv::CImage picture(640, 480, Norv::BGRA_8888);
    picture.Clear(Norv::CColour(1, 2, 3, 255), false);
    display.ShowPicture(picture);
    EXPECT_EQ(device.flips, 2);
    for (CDisplaySurface* s : {&display.GetScreen(), &display.GetBackBuffer(0), &display.GetBackBuffer(1)})
        EXPECT_EQ(PixelOf(*s, 639, 0) & 0xFFFFFF, 0x010203u);
}

// Wrap shares the icon's pixels rather than copying them. Locks nest, and an Unlock past zero is
// ignored. After Release, Lock fails but the icon keeps its pixels.
TEST_F(DisplayTest, SurfacesNestTheirLocksAndWrapImages) {
    Norv::CImage icon(32, 32, Norv::BGRA_8888);
    icon.Clear(Norv::CColour(150, 150, 220, 255), false);
    CDisplaySurface wrapped;
    ASSERT_TRUE(wrapped.Wrap(icon));
    EXPECT_EQ(wrapped.GetSurface()->w, 32);
    EXPECT_EQ(wrapped.View().GetPixels(), icon.GetPixels());
    EXPECT_TRUE(wrapped.Lock());
    EXPECT_TRUE(wrapped.Lock());
    EXPECT_EQ(wrapped.GetLockCount(), 2u);
    wrapped.Unlock();
    wrapped.Unlock();
    wrapped.Unlock();  // one too many: ignored
    EXPECT_EQ(wrapped.GetLockCount(), 0u);
    wrapped.Release();
    EXPECT_FALSE(wrapped.Lock());
    EXPECT_TRUE(icon.HasPixels());
}
