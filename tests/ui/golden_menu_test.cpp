// A golden frame: the in-game menu as the player sees it, over the frosted picture of a
// busy screen, with its title, a label, a hovered and pressed button, a disabled one and
// a pause line, pinned by the hash of its pixels. Any change to the frosting, the layout,
// the text drawing or the buttons' looks shows here. Everything drawn is made in the test.

#include <gtest/gtest.h>

#include "blitter/frosted_copy.h"
#include "blitter/renderer.h"
#include "support/frame_hash.h"
#include "ui/menu_mode.h"
#include "ui_test_support.h"

using namespace Bounzel;
using namespace UiTest;

namespace {
class GoldenFrame : public CGameTest {};
}  // namespace

TEST_F(GoldenFrame, MenuOverFrostedBackdrop) {
    Plimb::CRenderer::Initialise(true);
    StartGame();

    // A screen with detail at every scale: colour ramps, a checkerboard and thin lines.
    Norv::CImage screen(640, 480, Norv::BGRA_8888);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t line = (x % 37 == 0 || y % 29 == 0) ? 255u : 0u;
            screen.SetPixel(x, y,
                            0xFF000000u | (static_cast<uint32_t>(x * 255 / 639) | line) << 16 |
                                static_cast<uint32_t>((x / 16 + y / 16) % 2 ? 180 : 40) << 8 |
                                static_cast<uint32_t>(y * 255 / 479));
        }
    auto* menu = new CMenuMode();
    ASSERT_TRUE(Plimb::FrostedCopy(screen, menu->GetBackdrop()));
    menu->SetTitle("Bounzel Menu");
    menu->AddLabel("Level 3");
    menu->AddButton("Restart Level", 0);
    menu->AddButton("Quit Game", 4);
    menu->AddButton("Return to Game", 8);
    game->PushMode(menu);
    menu->FindButton(4)->SetEnabled(false);

    // The pointer held down over "Return to Game" a quarter of a second in.
    CTextButton* hovered = menu->FindButton(8);
    MoveMouse(hovered->GetX() + 20, hovered->GetY() - 2);
    ASSERT_TRUE(RunFor(0.24));
    Press();
    ASSERT_TRUE(Frame());

    EXPECT_TRUE(BounzelTest::FrameMatches(display.GetPicture(), 0x7f22f98ecd28c832ull, "menu_over_frosted_backdrop"));
    game->PopMode();
}
