// The splash and the credits screen in a running application.
#include <gtest/gtest.h>

#include "../ui/ui_test_support.h"
#include "frontend/credits_mode.h"
#include "frontend/splash_mode.h"

using namespace Bounzel;

namespace {

// Drives the splash and credits modes inside a started game from the CGameTest fixture. Each test
// builds a mode and pushes it with SetMode, then advances with Frame or RunFor. ApplyQueue is
// called wherever a queued mode change must take effect before GetTopMode is read. CNextMode
// follows the splash and counts its Start and End calls in the test's own ints, so a second
// hand-over would show as an extra start or as an end. The credits tests write the credits file
// before StartGame, or leave it absent, and check the scroll and the end time against its speed
// and space entries.
class SmallScreens : public UiTest::CGameTest {};

// A mode that counts its starts and ends: a second Set by the splash would end it.
class CNextMode : public CMode {
public:
    // The counts are kept in the caller's ints, so the test can still read them after the mode has
    // been handed to the game.
    explicit CNextMode(int& starts, int& ends) : m_starts(starts), m_ends(ends) {}
    void Start() override { ++m_starts; }
    void End() override {
        ++m_ends;
        // Counts first, then lets the base End do its own work.
        CMode::End();
    }
    bool Tick(double) override { return true; }
    void Draw(Norv::CImage&) override {}
    bool QuitRequest() override { return true; }

private:
    int& m_starts;
    int& m_ends;
};

}  // namespace

TEST_F(SmallScreens, SplashHandsOverOnceWhenEscapeAndTimeoutMeet) {
    StartGame();
    int starts = 0, ends = 0;
    auto* next = new CNextMode(starts, ends);
    // A 0.05-second splash with no image. Escape hands over at once, and the ten frames then run
    // its time out. The single start and zero ends show that the timeout did not hand over a
    // second time.
    auto* splash = new CSplashMode(nullptr, 0.05, next);
    game->SetMode(splash);
    // Escape in the frame whose ticks also run out the time.
    ASSERT_TRUE(splash->QuitRequest());
    EXPECT_TRUE(splash->HasHandedOver());
    for (int i = 0; i < 10; ++i) Frame();
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), next);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 0);
}

TEST_F(SmallScreens, SplashEndsByItsTime) {
    StartGame();
    int starts = 0, ends = 0;
    auto* next = new CNextMode(starts, ends);
    game->SetMode(new CSplashMode(nullptr, 0.5, next));
    // 0.3 of the splash's 0.5 seconds leaves it on top. Another 0.3 takes the total to 0.6, past
    // 0.5, so the follower is on top after the queue is applied.
    RunFor(0.3);
    game->ApplyQueue();
    EXPECT_NE(game->GetTopMode(), next);
    RunFor(0.3);
    game->ApplyQueue();
    EXPECT_EQ(game->GetTopMode(), next);
}

TEST_F(SmallScreens, CreditsScrollAndEnd) {
    AppTest::WriteTextFile(root / "assets" / "credits" / "credits.txt", "speed 100\r\nspace 100\r\ntext Hello\r\n");
    StartGame();
    auto* credits = new CCreditsMode();
    game->SetMode(credits);
    ASSERT_EQ(credits->GetCredits().entries.size(), 2u);
    // The IsOverAt bounds put a 2-second wait before scrolling at speed 100. At 1.5 s the scroll
    // is still 0; at 3.0 s it is (3.0 - 2.0) * 100 = 100.
    EXPECT_EQ(credits->ScrollAt(1.5), 0);  // the wait
    EXPECT_EQ(credits->ScrollAt(3.0), 100);
    const int length = credits->GetCredits().GetLength();
    EXPECT_FALSE(credits->IsOverAt(2.0 + length / 100.0));
    EXPECT_TRUE(credits->IsOverAt(2.0 + (length + 1.5) / 100.0));
    // Runs to its end by itself.
    EXPECT_FALSE(RunFor(2.0 + (length + 5) / 100.0 + 0.1));
}

TEST_F(SmallScreens, CreditsWithoutAFileEndAfterTheWait) {
    StartGame();
    auto* credits = new CCreditsMode();
    game->SetMode(credits);
    EXPECT_TRUE(credits->GetCredits().entries.empty());
    EXPECT_TRUE(Logged("Credits: 'credits/credits.txt' could not be opened; nothing to show"));
    // With no entries the length is 0, so the credits last only the 2-second wait. At 1.9 s the
    // game still runs (true); another 0.3 s ends it (false).
    EXPECT_TRUE(RunFor(1.9));
    EXPECT_FALSE(RunFor(0.3));
}

TEST_F(SmallScreens, CreditsEndOnAClick) {
    StartGame();
    game->SetMode(new CCreditsMode());
    EXPECT_TRUE(RunFor(0.5));
    Press();
    Frame();
    Release();
    EXPECT_FALSE(Frame());
}
