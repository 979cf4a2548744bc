// The picture shown larger than it is drawn: the layout of a window of a whole factor
// and of full screen at the desktop's size, the pointer mapped back to the picture, and
// Present enlarging the frame pixel for pixel into the screen with black borders.

#include <SDL/SDL.h>

#include "graphics/display.h"
#include "graphics/display_layout.h"
#include "graphics_test_support.h"

using namespace GraphicsTest;
using Bounzel::CDisplay;
using Bounzel::CDisplaySurface;
using Bounzel::ChooseLayout;
using Bounzel::SDisplayLayout;

namespace {

// A desktop of a given size, and screens of whatever size and depth are asked for.
class CDesktopDevice : public Bounzel::CVideoDevice {
public:
    CDesktopDevice(int width, int height) : desktopWidth(width), desktopHeight(height) {}
    SDL_Surface* SetVideoMode(int width, int height, int depth, Uint32 flags) override {
        asked.push_back({width, height});
        lastFlags = flags;
        if (depth == 16) return SDL_CreateRGBSurface(0, width, height, 16, 0xF800, 0x7E0, 0x1F, 0);
        return SDL_CreateRGBSurface(0, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    }
    int Flip(SDL_Surface*) override { return 0; }
    void GetDesktopSize(int& width, int& height) override {
        width = desktopWidth;
        height = desktopHeight;
        ++desktopQueries;
    }
    int desktopWidth, desktopHeight;
    int desktopQueries = 0;
    std::vector<std::pair<int, int>> asked;
    Uint32 lastFlags = 0;
};

class DisplayScale : public CSdlVideoTest {
protected:
    // A picture no two neighbouring pixels of which are alike, so any slip shows.
    static void PaintPattern(CDisplaySurface& surface) {
        ASSERT_TRUE(surface.Lock());
        Norv::CImage& view = surface.View();
        for (int y = 0; y < view.GetHeight(); ++y)
            for (int x = 0; x < view.GetWidth(); ++x)
                view.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 7919 + y * 104729) % 0xFFFFFFu);
        surface.Unlock();
    }
    // Every screen pixel: the picture's pixel whose square it lies in, black outside.
    static void ExpectEnlarged(CDisplay& display, CDisplaySurface& frame) {
        const SDisplayLayout& layout = display.GetLayout();
        ASSERT_TRUE(frame.Lock());
        ASSERT_TRUE(display.GetScreen().Lock());
        const Norv::CImage& picture = frame.View();
        const Norv::CImage& screen = display.GetScreen().View();
        long wrong = 0;
        for (int y = 0; y < screen.GetHeight() && wrong < 5; ++y)
            for (int x = 0; x < screen.GetWidth() && wrong < 5; ++x) {
                const int px = x - layout.left, py = y - layout.top;
                const bool inside = px >= 0 && py >= 0 && px < 640 * layout.scale && py < 480 * layout.scale;
                const uint32_t want = inside ? picture.GetPixel(px / layout.scale, py / layout.scale) & 0xFFFFFF : 0;
                const uint32_t got = screen.GetPixel(x, y) & 0xFFFFFF;
                if (got != want) {
                    ++wrong;
                    ADD_FAILURE() << "screen pixel " << x << "," << y << " is " << std::hex << got << ", not " << want;
                }
            }
        display.GetScreen().Unlock();
        frame.Unlock();
    }
};

}  // namespace

TEST(DisplayLayout, WindowsTakeTheFactorAskedForAndFullScreenTheLargestCentred) {
    struct SCase {
        bool fullScreen;
        int key, desktopWidth, desktopHeight;
        int width, height, scale, left, top;
    } cases[] = {
        {false, 0, 1920, 1080, 1280, 960, 2, 0, 0},  // the largest that fits
        {false, 1, 1920, 1080, 640, 480, 1, 0, 0},   // asked for
        {false, 3, 1920, 1080, 1280, 960, 2, 0, 0},  // more than fits: held to what fits
        {false, 3, 0, 0, 1920, 1440, 3, 0, 0},       // no desktop to measure: as asked
        {false, 100, 0, 0, 5120, 3840, 8, 0, 0},     // ... within reason
        {false, 0, 0, 0, 640, 480, 1, 0, 0},         // a headless driver
        {false, 0, 600, 400, 640, 480, 1, 0, 0},     // a desktop smaller than the picture
        {false, 0, 2560, 1440, 1920, 1440, 3, 0, 0},
        {true, 4, 1920, 1080, 1920, 1080, 2, 320, 60},  // full screen ignores the key
        {true, 0, 1366, 768, 1366, 768, 1, 363, 144},
        {true, 0, 2560, 1440, 2560, 1440, 3, 320, 0},
        {true, 0, 0, 0, 640, 480, 1, 0, 0},  // unknown desktop: the picture's own mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fullScreen ? "full screen" : "window") << " key " << c.key << " desktop "
                                        << c.desktopWidth << "x" << c.desktopHeight);
        const SDisplayLayout layout = ChooseLayout(c.fullScreen, c.key, c.desktopWidth, c.desktopHeight);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.left, c.left);
        EXPECT_EQ(layout.top, c.top);
    }
}

TEST(DisplayLayout, PointsOfTheWindowLandOnThePicturePixelUnderThemAtEveryScale) {
    const SDisplayLayout layouts[] = {ChooseLayout(false, 1, 1920, 1080), ChooseLayout(false, 2, 1920, 1080),
                                      ChooseLayout(false, 3, 0, 0),       ChooseLayout(true, 0, 1920, 1080),
                                      ChooseLayout(true, 0, 1366, 768),   ChooseLayout(true, 0, 2560, 1440)};
    for (const SDisplayLayout& layout : layouts) {
        SCOPED_TRACE(testing::Message() << "scale " << layout.scale << " at " << layout.left << "," << layout.top);
        const int s = layout.scale;
        // Every window pixel of a cell's square (corners included) is that cell's pixel.
        for (int py : {0, 1, 239, 478, 479})
            for (int px : {0, 1, 319, 638, 639})
                for (int dy : {0, s - 1})
                    for (int dx : {0, s - 1}) {
                        int x = layout.left + px * s + dx, y = layout.top + py * s + dy;
                        layout.WindowToPicture(x, y);
                        EXPECT_EQ(x, px);
                        EXPECT_EQ(y, py);
                    }
        // The borders and anything beyond the window touch the nearest edge.
        const struct {
            int x, y, px, py;
        } edges[] = {{0, 0, 0, 0},
                     {layout.left - 1, layout.top - 1, 0, 0},
                     {-50, 240 * s + layout.top, 0, 240},
                     {layout.width - 1, layout.height - 1, 639, 479},
                     {layout.left + 640 * s, layout.top + 10 * s, 639, 10},
                     {layout.width + 300, -7, 639, 0}};
        for (const auto& e : edges) {
            int x = e.x, y = e.y;
            layout.WindowToPicture(x, y);
            EXPECT_EQ(x, e.px) << "from " << e.x << "," << e.y;
            EXPECT_EQ(y, e.py) << "from " << e.x << "," << e.y;
        }
        // A pointer sent to a pixel comes back as that pixel.
        for (int p = 0; p < 480; p += 37) {
            int x = p, y = 479 - p;
            layout.PictureToWindow(x, y);
            EXPECT_GE(x, layout.left);
            EXPECT_LT(x, layout.left + 640 * s);
            layout.WindowToPicture(x, y);
            EXPECT_EQ(x, p);
            EXPECT_EQ(y, 479 - p);
        }
    }
}

TEST_F(DisplayScale, AWindowOfTwiceTheSizeShowsEveryPixelAsATwoByTwoSquare) {
    CDesktopDevice device(1920, 1080);
    CDisplay display(&device);
    ASSERT_TRUE(display.SetDisplay(false, 640, 480, 32, false));
    ASSERT_EQ(device.asked.size(), 1u);
    EXPECT_EQ(device.asked[0], std::make_pair(1280, 960));
    EXPECT_EQ(display.GetLayout().scale, 2);
    // Frames are still drawn at the picture's size, into a back buffer.
    EXPECT_TRUE(display.IsSoftwareBackBuffer());
    CDisplaySurface& frame = display.GetDrawTarget();
    ASSERT_NE(&frame, &display.GetScreen());
    ASSERT_TRUE(frame.Lock());
    EXPECT_EQ(frame.View().GetWidth(), 640);
    EXPECT_EQ(frame.View().GetHeight(), 480);
    frame.Unlock();
    PaintPattern(frame);
    display.Present();
    ExpectEnlarged(display, frame);
    EXPECT_TRUE(Logged("Picture enlarged 2 times at 0, 0"));

    // Asked for once: the second mode is laid out against the same desktop.
    display.SetScaleKey(1);
    ASSERT_TRUE(display.SetDisplay(false, 640, 480, 32, false));
    EXPECT_EQ(device.asked.back(), std::make_pair(640, 480));
    EXPECT_TRUE(display.GetLayout().IsOneToOne());
    EXPECT_EQ(&display.GetDrawTarget(), &display.GetScreen());  // one to one: straight in
    EXPECT_EQ(device.desktopQueries, 1);
}

TEST_F(DisplayScale, FullScreenAtTheDesktopsSizeCentresThePictureWithBlackBorders) {
    for (int depth : {32, 16}) {
        SCOPED_TRACE(depth);
        CDesktopDevice device(1920, 1080);
        CDisplay display(&device);
        ASSERT_TRUE(display.SetDisplay(true, 640, 480, depth, true));
        EXPECT_EQ(device.asked.back(), std::make_pair(1920, 1080));
        EXPECT_EQ(device.lastFlags, CDisplay::kFullScreenFlags);
        EXPECT_EQ(display.GetLayout().left, 320);
        EXPECT_EQ(display.GetLayout().top, 60);
        // Whatever was on the screen before is covered by the borders.
        ASSERT_TRUE(display.GetScreen().Lock());
        display.GetScreen().View().Clear(Norv::CColour(255, 255, 255, 255), false);
        display.GetScreen().Unlock();
        CDisplaySurface& frame = display.GetDrawTarget();
        if (depth == 32) {
            PaintPattern(frame);
            display.Present();
            ExpectEnlarged(display, frame);
        } else {
            // At 16 bits: a white picture pixel and a black one, each a whole square.
            ASSERT_TRUE(frame.Lock());
            frame.View().Clear(Norv::CColour(0, 0, 0, 255), false);
            frame.View().SetPixel(10, 20, 0xFFFFFFFFu);
            frame.Unlock();
            display.Present();
            ASSERT_TRUE(display.GetScreen().Lock());
            const Norv::CImage& screen = display.GetScreen().View();
            EXPECT_EQ(screen.GetBytesPerPixel(), 2);
            auto rgb = [&](int x, int y) { return screen.GetPixel(x, y) & 0xFFFFFFu; };
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    EXPECT_EQ(rgb(320 + 20 + dx, 60 + 40 + dy), 0xFFFFFFu);
                    EXPECT_EQ(rgb(320 + 22 + dx, 60 + 40 + dy), 0u);
                    EXPECT_EQ(rgb(320 + 18 + dx, 60 + 40 + dy), 0u);
                }
            EXPECT_EQ(rgb(0, 0), 0u);
            EXPECT_EQ(rgb(1919, 1079), 0u);
            EXPECT_EQ(rgb(319, 500), 0u);
            EXPECT_EQ(rgb(1600, 500), 0u);
            display.GetScreen().Unlock();
        }
    }
}

TEST_F(DisplayScale, ShowPictureEnlargesTheStartScreenToo) {
    CDesktopDevice device(1920, 1080);
    CDisplay display(&device);
    ASSERT_TRUE(display.SetDisplay(false, 640, 480, 32, false));
    Norv::CImage picture(640, 480, Norv::BGRA_8888);
    picture.Clear(Norv::CColour(0, 0, 0, 255));
    picture.SetPixel(639, 479, 0xFF123456u);
    display.ShowPicture(picture);
    ASSERT_TRUE(display.GetScreen().Lock());
    EXPECT_EQ(display.GetScreen().View().GetPixel(1279, 959) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(display.GetScreen().View().GetPixel(1277, 959) & 0xFFFFFF, 0u);
    display.GetScreen().Unlock();
}
