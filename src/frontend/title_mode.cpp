/*
 * Runs the title screen: a turning cloud of 3D bobs behind a stack of menu pages (main, options,
 * display, sound, game speed, play, mini games, display test, high scores and name entry). m_pages
 * is that stack, and every push, pop or reset rebuilds the top page through BuildPage. BuildPage
 * removes all entities at kPageDepth, empties the button group and the name map, and builds the
 * page again, while the bobs, logos and pointer made once in Start stay. Button clicks come back
 * through OnMessage to Action by id. A display change is applied first and kept only once the test
 * page is answered, with a real-time deadline that rejects it. A pending high score is entered
 * when the name is finished, on quit, or when the mode is destroyed.
 */
#include "frontend/title_mode.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/game.h"
#include "app/display_port.h"
#include "app/game_clock.h"
#include "app/hi_score_table.h"
#include "app/screens.h"
#include "app/settings.h"
#include "foundation/output_stream.h"
#include "foundation/random.h"
#include "frontend/credits_mode.h"
#include "frontend/front_end_assets.h"
#include "frontend/label_entity.h"
#include "frontend/level_select_mode.h"
#include "gamemode/game_mode.h"
#include "puzzle/pack.h"
#include "scene/effects.h"
#include "sound/sound.h"
#include "ui/pointer.h"
#include "ui/slider_button.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"

namespace Bounzel {

namespace {

// Everything a page makes lives at this depth; the bobs, logos and pointer do not.
constexpr int kPageDepth = 9;
// The row of the Back button on most pages, and of the two table switches on the high score page;
// Play Options puts its Back 20 lower.
constexpr int kBackY = 435;
// Start loads each of these from "/titlemode/<name>.sprite"; lookups of a name that is not in
// m_sprites give a null sprite.
constexpr const char* kSpriteNames[] = {"ball",        "minilogo",     "miniminilogo",  "sliderscale", "sliderbutton",
                                        "playbutton",  "optionsbutton", "scoresbutton", "quitbutton"};
// Indexed by speed 0 to 6; SpeedName clamps its argument into that range.
constexpr const char* kSpeedNames[] = {"Bullet Time", "Ultra Slow", "Slow", "Normal", "Turbo", "Mega Turbo!",
                                       "Super Mega Turbo!"};
// Indexed by mini game number minus one, for numbers 1 to 3.
constexpr const char* kMiniGameNames[] = {"Skeet Shoot", "Bounzel Slide", "Duvuze'r Udoroza"};
// One on-screen key is made for each character; each row is shifted 15 pixels right of the row
// above.
constexpr const char* kKeyRows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM.!"};
// The captions of these two keys are also what PressKey compares against, so a key's caption is
// its meaning.
constexpr const char* kSpaceKey = "(SPACE)";
constexpr const char* kBackKey = "(BACK)";

// The pose and burst code scale this as a fraction: a draw of 0.5 gives an angle of pi in Burst.
float Uniform() { return static_cast<float>(Norv::GetRandom().NextDouble()); }

// Rank 0 gives (255, 255, 0). Rank 5 gives blue lround(127.5) = 128.
uint32_t FadeColour(int rank) {
    // The best entry yellow, fading towards white down the table.
    const float f = static_cast<float>(rank) / 10.0f;
    const int blue = static_cast<int>(std::lround(255.0f * f));
    return PackColour(255, 255, blue);
}

}  // namespace

// ---------------------------------------------------------------------------- small helpers

const char* CTitleMode::SpeedName(int speed) { return kSpeedNames[std::clamp(speed, 0, 6)]; }

// A missing key shows 0. The stored text is first clamped to -100..100 so the cast to int cannot
// overflow, then to 0..6: "9" shows 6, and "-3" shows 0.
int CTitleMode::ShownSpeed() {
    const Norv::CConfig& user = GetUserConfig();
    if (!user.Has("speed")) return 0;
    return std::clamp(static_cast<int>(std::clamp(user.GetString("speed").ToInt64(), -100LL, 100LL)), 0, 6);
}

// Zero or less means the largest scale that fits; 2 gives "2x (1280 x 960)".
Norv::CString CTitleMode::ScaleName(int scale) {
    if (scale <= 0) return "Largest that fits";
    return Norv::CString::Formatted("%dx (%d x %d)", scale, 640 * scale, 480 * scale);
}

Norv::CString CTitleMode::FrameCapName(int framesPerSecond) {
    if (framesPerSecond <= 0) return "Uncapped";
    return Norv::CString::Formatted("%d a second", framesPerSecond);
}

// An empty value gives the game's default cap; a negative one becomes 0, which FrameCapName shows
// as "Uncapped".
int CTitleMode::StoredFrameCap() {
    const Norv::CString stored = GetUserConfig().GetString("maxfps");
    if (stored.IsEmpty()) return CGame::kDefaultFrameCap;
    return std::max(0, stored.ToInt());
}

// Any depth other than 8 or 16 is named as high colour, the same mapping ReadDisplaySettings
// applies to the stored depth.
const char* CTitleMode::DepthName(int depth) {
    if (depth == 8) return "Low (256 colours)";
    if (depth == 16) return "Medium (65536 colours)";
    return "High (16.7 million colours)";
}

// Upper-cases the first character and each one after a space, and lower-cases the rest: "jOHN
// smith" becomes "John Smith". Characters that are not letters pass through unchanged.
Norv::CString CTitleMode::TitleCase(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        out[i] = static_cast<char>(i == 0 || out[i - 1] == ' ' ? std::toupper(c) : std::tolower(c));
    }
    return Norv::CString(out);
}

// Turns a typed key symbol into the caption of the matching on-screen key, so typed and clicked
// keys both go through PressKey: 'q' gives "Q". "OK" ends the entry, and an empty result is
// dropped by TakeTypedKeys.
Norv::CString CTitleMode::KeyForSymbol(int symbol) {
    if (symbol >= 'a' && symbol <= 'z') return Norv::CString(std::string(1, static_cast<char>(symbol - 'a' + 'A')));
    if ((symbol >= '0' && symbol <= '9') || symbol == '.' || symbol == '!')
        return Norv::CString(std::string(1, static_cast<char>(symbol)));
    if (symbol == ' ') return kSpaceKey;
    if (symbol == 8 || symbol == 127) return kBackKey;  // backspace, delete
    if (symbol == 13 || symbol == 271) return "OK";     // return, keypad enter
    return Norv::CString();
}

// Reads 256 palette entries from source and writes them to target, scaling r, g and b by dim and
// keeping alpha: at 0.8 a channel of 200 becomes 160. If either image has no palette, nothing
// changes.
void CTitleMode::DimPalette(const Norv::CImage& source, Norv::CImage& target, float dim) {
    const Norv::CColour* from = source.GetPalette();
    Norv::CColour* to = target.GetPalette();
    if (!from || !to) return;
    auto scale = [dim](uint8_t c) {
        return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(c * dim)), 0, 255));
    };
    for (int i = 0; i < 256; ++i) {
        to[i].r = scale(from[i].r);
        to[i].g = scale(from[i].g);
        to[i].b = scale(from[i].b);
        to[i].a = from[i].a;
    }
    target.MarkPaletteChanged();
}

// ---------------------------------------------------------------------------- life

CTitleMode::CTitleMode(EOptionsMode firstPage) : m_firstPage(firstPage), m_pointer(MakePointerSprite()) {}

CTitleMode::~CTitleMode() {
    // Cancelled first because the deadline's callback captures this and must not run once the mode
    // is gone.
    CancelDisplayDeadline();
    // A score waiting for its name still enters the table, as whatever was typed.
    EnterPendingScore();
    m_entities.Clear();
}

void CTitleMode::SetHighScoreEntry(const Norv::CString& table, int score) {
    // Any name other than "bzkid", in any case, selects the normal table.
    m_tableName = table.EqualsNoCase("bzkid") ? "bzkid" : "bznormal";
    m_newScore = score;
}

void CTitleMode::Start() {
    // Start runs only once, even if the mode is started again.
    if (m_started) return;
    m_started = true;
    CGame* game = GetGame();
    // Without a game, nothing is loaded, and the entities below get null sprites and empty
    // formations.
    if (game) {
        Norv::CDrive& drive = game->GetAssetsDrive();
        for (const char* name : kSpriteNames)
            m_sprites[name] = std::make_unique<CSpriteAdapter>(
                LoadSprite(drive, Norv::CString("/titlemode/") + name + ".sprite"));
        // m_backgroundLoaded keeps the palette as loaded; m_background is the copy whose palette
        // Draw dims.
        if (LoadBackground(drive, m_backgroundLoaded, true)) m_background.Copy(m_backgroundLoaded);
        m_formations = LoadFormations(drive, "/titlemode/bobs");
    }
    // Gives null for a sprite that did not load.
    auto sprite = [this](const char* name) -> ISprite* {
        auto found = m_sprites.find(name);
        return found == m_sprites.end() ? nullptr : found->second.get();
    };
    m_bobs = new C3DBobsEntity(m_entities, sprite("ball"), m_formations);
    // These entities use depths other than kPageDepth (the cursor 11, the logo 6, the small logo
    // 13), so page rebuilds leave them in place.
    new CMouseCursorEntity(m_entities, m_pointer.get(), 11);
    auto* logo = new CSpriteEntity(m_entities, sprite("minilogo"), 320, 25, 6);
    // BuildPage names both logos again after emptying the name map, so they stay findable by name
    // on every page.
    Name(logo, "logosprite");
    m_logo = logo;
    auto* mini = new CSpriteEntity(m_entities, sprite("miniminilogo"), 622, 8, 13);
    Name(mini, "minilogosprite");
    m_miniLogo = mini;

    m_pose = SBobPose();
    // Starting drift for the bobs: a draw of 0.5 each gives vx = -0.10, vy = -0.065 and vz =
    // -0.06.
    m_vx = (2 * Uniform() - 11) * 0.01f;
    m_vy = (3 * Uniform() - 8) * 0.01f;
    m_vz = (4 * Uniform() - 8) * 0.01f;
    m_wx = 0.0f;
    m_wy = m_wz = 0.005f;

    // The current display values are read before the first page is built, so the display page
    // starts from them.
    ReadDisplaySettings();
    m_pages.clear();
    if (m_firstPage == kPageNameEntry) m_entryPending = true;
    PushPage(m_firstPage);

    m_versionText = "1.1  ";
    // With the startup "debug" flag set, the short version text is replaced by one carrying the
    // build date and time.
    if (GetStartupConfig().GetBool("debug"))
        m_versionText = Norv::CString("Bounzel 1.1 Built ") + __DATE__ + " " + __TIME__;
    if (game) game->RequestMusic(game->GetAssetsDrive().OpenFile("/titlemode/music/cyber.ogg", Norv::kModeRead), true);
}

void CTitleMode::Resume() {
    // Resets the idle timer, so a return to the title does not go straight on to the credits.
    if (CGame* game = GetGame()) game->GetInput().SetLastMouseMoveTime(GetGameClock().GetTime());
}

// ---------------------------------------------------------------------------- pages

void CTitleMode::PushPage(EOptionsMode page) {
    m_pages.push_back(page);
    BuildPage(page);
}

void CTitleMode::PopPage() {
    // The last page is never popped; Escape there asks the quit question instead.
    if (m_pages.size() > 1) m_pages.pop_back();
    // The page is rebuilt even when nothing was popped.
    BuildPage(GetPage());
}

void CTitleMode::ResetPages(EOptionsMode page) {
    // The stack then holds only this page, so Escape there asks the quit question.
    m_pages.assign(1, page);
    BuildPage(page);
}

// Keys are lower-cased, so names are found in any case. The handle, not the pointer, is stored,
// and FindNamed resolves it through m_entities on every lookup.
void CTitleMode::Name(CGameEntity* entity, std::string_view name) {
    entity->SetName(Norv::CString(name));
    Norv::CString key(name);
    key.MakeLower();
    m_named[key.ToStdString()] = entity->GetHandle();
}

CGameEntity* CTitleMode::FindNamed(std::string_view name) {
    Norv::CString key(name);
    key.MakeLower();
    auto found = m_named.find(key.ToStdString());
    return found == m_named.end() ? nullptr : m_entities.Resolve(found->second);
}

Norv::CString CTitleMode::GetLabelText(std::string_view name) {
    // Empty when no entity has that name or the one found is not a label.
    if (auto* label = dynamic_cast<CLabelEntity*>(FindNamed(name))) return label->GetText();
    return Norv::CString();
}

// Returns the first button whose caption matches, ignoring case.
CButton* CTitleMode::FindButton(std::string_view caption) {
    for (CButton* button : m_buttons.GetButtons())
        if (button->GetCaption().EqualsNoCase(caption)) return button;
    return nullptr;
}

CTextButton* CTitleMode::MenuItem(std::string_view text, int y, int id) {
    // Centred on x 320, the middle of the 640-wide screen.
    auto* button = new CTextButton(m_entities, GetHandle(), m_fonts.Game(), 0, y, text, kGreen);
    button->CentreOn(320);
    button->SetId(id);
    m_buttons.Add(button);
    return button;
}

// The text ends at right: with a width of 60, an item at right 320 starts at 260. Without a font
// the width counts as 0.
CTextButton* CTitleMode::RightAlignedItem(std::string_view text, int right, int y, int id, const IFont* font) {
    if (!font) font = m_fonts.Game();
    const int width = font ? font->GetTextWidth(text) : 0;
    auto* button = new CTextButton(m_entities, GetHandle(), font, right - width, y, text, kGreen);
    button->SetId(id);
    m_buttons.Add(button);
    return button;
}

CLabelEntity* CTitleMode::Heading(std::string_view text, int y, int spacing) {
    // Made at kPageDepth, so the next page rebuild removes it.
    auto* label = new CLabelEntity(m_entities, m_fonts.Title(), text, 0, y, kWhite, kPageDepth, spacing);
    label->CentreOn(320);
    // A heading long enough to run under the small logo in the corner takes its place.
    auto found = m_sprites.find("miniminilogo");
    if (m_miniLogo && found != m_sprites.end() && found->second->GetHeight() > 0) {
        const IFont* title = m_fonts.Title();
        const int top = y + (title ? title->GetSmallestYOffset() : 0);
        // Worked from the same 622, 8 at which Start places the small logo.
        const int logoLeft = 622 - found->second->GetWidth(), logoBottom = 8 + found->second->GetHeight();
        if (label->GetX() + label->GetWidth() > logoLeft && top < logoBottom) m_miniLogo->SetVisible(false);
    }
    return label;
}

CLabelEntity* CTitleMode::Label(std::string_view name, std::string_view text, int x, int y, uint32_t colour,
                                const IFont* font) {
    // A label without a name is not entered in the name map.
    auto* label = new CLabelEntity(m_entities, font ? font : m_fonts.Game(), text, x, y, colour, kPageDepth);
    if (!name.empty()) Name(label, name);
    return label;
}

void CTitleMode::BuildPage(EOptionsMode page) {
    // Each page starts zoomed in to 1.3, and Tick brings it back to 1.0 at 0.02 a tick, which
    // takes 15 ticks. The dim resets to 1.0; only name entry dims the background.
    m_zoom = 1.3f;
    m_dim = 1.0f;
    // Building any other page drops the display test's deadline.
    if (page != kPageDisplayTest) CancelDisplayDeadline();
    // Every entity of the page goes; the bobs, logos and pointer stay.
    for (CGameEntity* entity : m_entities.GetEntities())
        if (entity->GetDepth() == kPageDepth) entity->RemoveSelf();
    // The old buttons went with the page entities above, so the group starts empty.
    m_buttons = CButtonGroup();
    m_named.erase(m_named.begin(), m_named.end());
    if (m_logo) {
        // The big logo shows only on the main page and the small one everywhere else, though
        // Heading may hide the small one again.
        m_logo->SetVisible(page == kPageMain);
        Name(m_logo, "logosprite");
    }
    if (m_miniLogo) {
        m_miniLogo->SetVisible(page != kPageMain);
        Name(m_miniLogo, "minilogosprite");
    }

    const IFont* game = m_fonts.Game();
    // Line height of the game font, 0 without a font; the menu rows below are offset by half of
    // it.
    const int h = game ? game->GetLineHeight() : 0;
    CGame* app = GetGame();
    switch (page) {
    case kPageMain: {
        struct SRound {
            const char* sprite;
            int x, y, id;
        };
        const SRound rounds[] = {{"playbutton", 250, 380, kPlay},
                                 {"optionsbutton", 110, 340, kOptionsButton},
                                 {"scoresbutton", 530, 340, kScores},
                                 {"quitbutton", 390, 380, kQuit}};
        for (const auto& r : rounds) {
            auto found = m_sprites.find(r.sprite);
            auto* button = new CSpriteButton(m_entities, GetHandle(), found == m_sprites.end() ? nullptr : found->second.get(),
                                             r.x, r.y);
            button->SetMaskHitTest(true);
            button->SetHoverFrame(1);
            button->SetId(r.id);
            m_buttons.Add(button);
        }
        break;
    }
    case kPageOptions:
        Heading("Options", 60, 4);
        MenuItem("Game options", h / 2 + 150, kGameOptions);
        MenuItem("Display options", h / 2 + 230, kDisplayOptions);
        MenuItem("Sound options", h / 2 + 310, kSoundOptions);
        MenuItem("Back", kBackY, kBack);
        break;
    case kPageQuitConfirm:
        Heading("Quit Bounzel?", 80, 2);
        MenuItem("Yes, please", h / 2 + 200, kQuitYes);
        MenuItem("No thanks", h / 2 + 280, kBack);
        break;
    case kPageDisplayOptions: {
        Heading("Display Options", 60, 2);
        // The choices restart from the current values each time the page is built, so choices that
        // were never applied are gone after leaving the page.
        m_selectedDepth = m_currentDepth;
        m_selectedFullScreen = m_currentFullScreen;
        m_selectedScale = m_currentScale;
        // The two columns meet at x = 320 unless the longest value would run off the
        // right edge; then both move left together, so nothing is cut off.
        int split = 320;
        if (game) {
            int widest = std::max(game->GetTextWidth(DepthName(32)), game->GetTextWidth("No (windowed mode)"));
            widest = std::max(widest, game->GetTextWidth(ScaleName(kLargestScaleChoice).View()));
            widest = std::max(widest, game->GetTextWidth(ScaleName(0).View()));
            // For example, with a widest value of 340 pixels the split is min(320, 630 - 10 - 340)
            // = 280.
            split = std::min(320, 630 - 10 - widest);
        }
        RightAlignedItem("Full screen:", split, 130, kFullScreen);
        Label("fullscreen text", "", split + 10, 130, kWhite);
        RightAlignedItem("Colour quality:", split, 190, kColourQuality);
        Label("depth text", "", split + 10, 190, kWhite);
        RightAlignedItem("Window size:", split, 250, kWindowScale);
        Label("scale text", "", split + 10, 250, kWhite);
        // The frame cap needs no test: it changes nothing on the screen, so it is kept at once.
        RightAlignedItem("Frame rate:", split, 310, kFrameRate);
        // Shows the stored cap directly, since a change of cap is saved at once.
        Label("frame rate text", FrameCapName(StoredFrameCap()).View(), split + 10, 310, kWhite);
        // Named so that UpdateDisplayPage can enable it only while a choice differs.
        Name(MenuItem("Apply settings", 370, kApplyDisplay), "apply graphics");
        MenuItem("Back", kBackY, kBack);
        // Called after the labels exist, since it fills them by name.
        UpdateDisplayPage();
        break;
    }
    case kPageSoundOptions: {
        const bool disabled = GetUserConfig().GetBool("disablesound");
        Heading(disabled ? "Sound Options (disabled)" : "Sound Options", 60, 2);
        auto slider = [&](const char* label, int labelY, int sliderY, const char* name, const char* key) {
            Label("", label, 0, labelY, kWhite)->CentreOn(320);
            // count is checked first because operator[] would otherwise add a null entry for a
            // missing sprite.
            ISprite* scale = m_sprites.count("sliderscale") ? m_sprites["sliderscale"].get() : nullptr;
            ISprite* knob = m_sprites.count("sliderbutton") ? m_sprites["sliderbutton"].get() : nullptr;
            const int width = scale ? scale->GetWidth() : 0;
            auto* s = new CSliderButton(m_entities, GetHandle(), 320 - width / 2, sliderY, scale, knob);
            s->SetFont(game);
            // A missing volume key starts the slider at 1.0.
            s->SetValue(GetUserConfig().GetDouble(key, 1.0));
            s->SetEnabled(!disabled);
            Name(s, name);
            m_buttons.Add(s);
        };
        slider("FX volume", 150, 175, "fx slider", "sound.fx.volume");
        slider("Music volume", 280, 305, "music slider", "sound.music.volume");
        MenuItem("Back", kBackY, kBack);
        break;
    }
    case kPageGameOptions:
        Heading("Game Options", 60, 2);
        RightAlignedItem("Speed:", 320, 230, kSpeed);
        Label("game speed text", SpeedName(ShownSpeed()), 330, 230, kWhite);
        MenuItem("Back", kBackY, kBack);
        break;
    case kPagePlayOptions:
        Heading("Play Options", 60, 4);
        MenuItem("Tutorial", h / 2 + 150, kTutorial);
        MenuItem("Play Bounzel!", h / 2 + 230, kPlayNormal);
        MenuItem("Play Bounzel! (Kid Mode)", h / 2 + 310, kPlayKid);
        MenuItem("Play Mini Game", h / 2 + 390, kMiniGames);
        MenuItem("Back", kBackY + 20, kBack);
        break;
    case kPageBonusMiniGames:
        Heading("Bonus Mini Games", 60, 4);
        for (int i = 1; i <= 3; ++i) {
            const bool unlocked = IsMiniGameUnlocked(GetUserConfig(), i);
            Norv::CString text = kMiniGameNames[i - 1];
            if (!unlocked) text += " (play to unlock)";
            // With i from 1 to 3, the rows sit at 170, 240 and 310 plus half a line. The name
            // "mini game i" is what Action reads the number back from.
            auto* button = MenuItem(text.View(), h / 2 + 170 + 70 * (i - 1), kMiniGame);
            button->SetEnabled(unlocked);
            Name(button, Norv::CString::Formatted("mini game %d", i).View());
        }
        MenuItem("Back", kBackY, kBack);
        break;
    case kPageDisplayTest: {
        Heading("Use new display settings?", 80, 2);
        // Under the startup "testdisplay" flag, the answers quit the game (1 for yes, -1 for no)
        // instead of returning to the options.
        const bool test = GetStartupConfig().GetBool("testdisplay");
        MenuItem(test ? "Yes, display is fine" : "Yes, use these settings", h / 2 + 200, kDisplayAccepted);
        MenuItem(test ? "No, display is not working" : "No, restore previous settings", h / 2 + 280, kDisplayRejected);
        Label("", "Display will be restored in 15 seconds.", 0, 450, kWhite)->CentreOn(320);
        StartDisplayDeadline();
        break;
    }
    case kPageHiScores: BuildHiScores(); break;
    case kPageNameEntry: BuildNameEntry(); break;
    }
    (void)app;
}

void CTitleMode::BuildHiScores() {
    const bool kid = m_tableName.EqualsNoCase("bzkid");
    Heading(kid ? "Hi Scores (Kid Mode)" : "Hi Scores (Normal Mode)", 60, 2);
    const IFont* font = m_fonts.Game();
    CGame* game = GetGame();
    const CHiScoreTable fallback;
    // Without a game, an empty default table is shown.
    const CHiScoreTable& table = game ? game->GetHiScoreTable(m_tableName.View()) : fallback;
    const int dot = font ? font->GetTextWidth(".") : 0;
    for (int i = 0; i < CHiScoreTable::kSize; ++i) {
        const auto& entry = table.GetEntries()[static_cast<size_t>(i)];
        const Norv::CString score = Norv::CString::FromInt(entry.score);
        Norv::CString name = entry.name;
        const int nameWidth = font ? font->GetTextWidth(name.View()) : 0;
        const int scoreWidth = font ? font->GetTextWidth(score.View()) : 0;
        // A font whose "." has no width makes no dots rather than dividing by zero.
        if (dot > 0) {
            // Dots fill the gap between a name at x 145 and a score right-aligned at 495. A name
            // 100 wide, a score 50 wide and a dot 5 wide give (350 - 150) / 5 = 40 dots.
            const int dots = (350 - nameWidth - scoreWidth) / dot;
            if (dots >= 1) name += Norv::CString::Repeat(".", dots);
        }
        const int y = 110 + 30 * i;
        Label("", name.View(), 145, y, FadeColour(i));
        Label("", score.View(), 0, y, FadeColour(i))->RightAlignTo(495);
    }
    MenuItem("Back", kBackY, kBack);
    // Each table switch is enabled only while the other table is shown.
    auto* normal = new CTextButton(m_entities, GetHandle(), font, 10, kBackY, "Normal Mode", kGreen);
    normal->SetId(kNormalTable);
    normal->SetEnabled(kid);
    m_buttons.Add(normal);
    RightAlignedItem("Kid Mode", 630, kBackY, kKidTable)->SetEnabled(!kid);
}

void CTitleMode::BuildNameEntry() {
    CGame* game = GetGame();
    // Without a game, or for a score the table would not take, the entry is dropped and the stack
    // becomes the main page alone.
    if (!game || !game->GetHiScoreTable(m_tableName.View()).IsHighScore(m_newScore)) {
        m_entryPending = false;
        ResetPages(kPageMain);
        return;
    }
    m_entryPending = true;
    // The background is dimmed behind the keyboard; BuildPage has already reset the dim to 1.0 for
    // every other page.
    m_dim = 0.8f;
    // Keys typed before the page came up are not part of the name.
    game->GetKeyPresses().clear();
    Heading((Norv::CString::FromInt(m_newScore) + " points is a new High Score!").View(), 60, 2);
    // The trailing underscore marks where the next character goes.
    Label("score text", (m_enteredName + "_").View(), 0, 120, kYellow)->CentreOn(320);
    const IFont* title = m_fonts.Title();
    for (int r = 0; r < 4; ++r) {
        const std::string_view row = kKeyRows[r];
        for (size_t k = 0; k < row.size(); ++k) {
            // Each key is centred on its x. Row 1, key 2 is centred at 80 + 15 + 100 = 195.
            const int x = 80 + 15 * r + 50 * static_cast<int>(k);
            const std::string_view key = row.substr(k, 1);
            const int width = title ? title->GetTextWidth(key) : 0;
            auto* button = new CTextButton(m_entities, GetHandle(), title, x - width / 2, 180 + 40 * r, key, kGreen);
            button->SetId(kKey);
            m_buttons.Add(button);
        }
    }
    // Both keys use kKey, like the letters; PressKey tells them apart by caption.
    RightAlignedItem(kSpaceKey, 300, 360, kKey, title);
    auto* back = new CTextButton(m_entities, GetHandle(), title, 340, 360, kBackKey, kGreen);
    back->SetId(kKey);
    m_buttons.Add(back);
    MenuItem("OK", 440, kNameDone);
}

// ---------------------------------------------------------------------------- actions

uint32_t CTitleMode::OnMessage(Norv::CMessage& message) {
    // Slider moves save the volume to the user config and set it on the live sound state at once.
    // The slider is matched by comparing it with the named entities.
    if (auto* slider = dynamic_cast<CSliderMsg*>(&message)) {
        auto* button = dynamic_cast<CSliderButton*>(slider->GetButton());
        if (!button) return Norv::kMessageNotHandled;
        const double value = button->GetValue();
        if (button == FindNamed("fx slider")) {
            GetUserConfig().Set("sound.fx.volume", value);
            GetSoundState().SetEffectVolume(static_cast<float>(value));
        } else if (button == FindNamed("music slider")) {
            GetUserConfig().Set("sound.music.volume", value);
            GetSoundState().SetMusicVolume(static_cast<float>(value));
        }
        return Norv::kMessageHandled;
    }
    auto* click = dynamic_cast<CButtonMsg*>(&message);
    if (!click) return Norv::kMessageNotHandled;
    // Only clicks whose flag is 0 reach Action; the others are reported as handled and go no
    // further.
    if (click->GetFlag() != 0) return Norv::kMessageHandled;
    CButton* button = click->GetButton();
    if (!button) return Norv::kMessageHandled;
    Action(button->GetId(), button);
    return Norv::kMessageHandled;
}

// A null mode, or no game, does nothing. set replaces the title; otherwise the mode is pushed over
// it and the title stays beneath.
void CTitleMode::QueueScreen(CMode* mode, bool set) {
    CGame* game = GetGame();
    if (!game || !mode) return;
    game->SetFullRedraw(true);
    game->RequestTransition(false);
    if (set) game->QueueSet(mode);
    else game->QueuePush(mode);
}

void CTitleMode::Action(int id, CButton* button) {
    CGame* game = GetGame();
    switch (id) {
    case kBack: PopPage(); break;
    case kMainMenu: PushPage(kPageMain); break;
    case kPlay: PushPage(kPagePlayOptions); break;
    case kOptionsButton: PushPage(kPageOptions); break;
    case kScores: PushPage(kPageHiScores); break;
    case kQuit: PushPage(kPageQuitConfirm); break;
    case kQuitYes:
        // The pending score is entered before leaving. m_leaving makes Tick return false from then
        // on.
        EnterPendingScore();
        m_leaving = true;
        SetFinished();
        break;
    case kDisplayOptions: PushPage(kPageDisplayOptions); break;
    case kSoundOptions: PushPage(kPageSoundOptions); break;
    case kGameOptions: PushPage(kPageGameOptions); break;
    case kColourQuality:
        // Cycles 8, 16, 32 and back to 8; any other value goes to 8.
        m_selectedDepth = m_selectedDepth == 8 ? 16 : m_selectedDepth == 16 ? 32 : 8;
        UpdateDisplayPage();
        break;
    case kFullScreen:
        m_selectedFullScreen = !m_selectedFullScreen;
        UpdateDisplayPage();
        break;
    case kWindowScale:
        // Wraps from kLargestScaleChoice back to 0, the largest that fits.
        m_selectedScale = m_selectedScale >= kLargestScaleChoice ? 0 : m_selectedScale + 1;
        UpdateDisplayPage();
        break;
    // Moves to the cap after the stored one in kFrameCaps, wrapping at the end. A stored value not
    // in the list goes to the first entry. The cap is saved and applied at once.
    case kFrameRate: {
        const int stored = StoredFrameCap();
        size_t next = 0;
        for (size_t i = 0; i < std::size(kFrameCaps); ++i)
            if (kFrameCaps[i] == stored) next = (i + 1) % std::size(kFrameCaps);
        const int cap = kFrameCaps[next];
        GetUserConfig().Set("maxfps", cap);
        if (game) game->SetFrameCap(cap);
        if (auto* label = dynamic_cast<CLabelEntity*>(FindNamed("frame rate text")))
            label->SetText(FrameCapName(cap).View());
        break;
    }
    case kApplyDisplay:
        if (!m_currentFullScreen && !m_selectedFullScreen) {
            // Windowed to windowed: at most the window's size changes, which shows at once
            // and needs no test.
            const bool resize = m_selectedScale != m_currentScale;
            m_currentDepth = m_selectedDepth;
            m_currentScale = m_selectedScale;
            // The settings are written before resizing, with full screen off.
            WriteDisplaySettings(false, m_currentDepth, m_currentScale);
            if (resize) ApplyDisplay(false, m_currentDepth, m_currentScale);
            UpdateDisplayPage();
        } else {
            // Any change that involves full screen is applied now but written only once
            // AcceptDisplay runs.
            ApplyDisplay(m_selectedFullScreen, m_selectedDepth, m_selectedScale);
            PushPage(kPageDisplayTest);
        }
        break;
    case kTutorial: {
        // The shared game mode is reset and given the "tutorial" pack from level 0, and it
        // replaces the title instead of covering it.
        CGameMode* mode = GetGameModeInstance();
        if (!mode) {
            Norv::LogLine("Title: no game mode to play the tutorial with");
            break;
        }
        mode->SetKidMode(false);
        mode->NewGame();
        mode->SetPack("tutorial", {}, 0);
        QueueScreen(mode, true);
        break;
    }
    // Level select is pushed over the title, with kid mode passed on.
    case kPlayNormal: QueueScreen(new CLevelSelectMode(false), false); break;
    case kPlayKid: QueueScreen(new CLevelSelectMode(true), false); break;
    case kMiniGames: PushPage(kPageBonusMiniGames); break;
    case kMiniGame: {
        // The number comes after the last space of the button's name: "mini game 2" gives 2. A
        // name without a space gives 0, and any number outside 1..3 makes no screen and plays the
        // error sound.
        const Norv::CString name = button ? button->GetName() : Norv::CString();
        const size_t blank = name.ReverseFind(' ');
        SScreenRequest request;
        request.screen = EScreen::kMiniGame;
        request.number = blank == Norv::CString::npos ? 0 : name.Mid(blank + 1).ToInt();
        CMode* mode = request.number >= 1 && request.number <= 3 ? MakeScreen(request) : nullptr;
        if (mode) QueueScreen(mode, false);
        else {
            Norv::LogLine(Norv::CString::Formatted("Title: mini game %d is not available", request.number));
            if (game) game->PlaySound("error");
        }
        break;
    }
    case kDisplayAccepted: AcceptDisplay(); break;
    case kDisplayRejected: RejectDisplay(); break;
    case kNormalTable:
    case kKidTable:
        m_tableName = id == kKidTable ? "bzkid" : "bznormal";
        // The scores page is popped and pushed again, so the stack keeps its depth and Back still
        // leads to the same page.
        PopPage();
        PushPage(kPageHiScores);
        break;
    case kKey:
        // The caption is what PressKey acts on.
        if (button) PressKey(button->GetCaption());
        break;
    case kNameDone: FinishNameEntry(); break;
    case kSpeed: {
        const int stored = ShownSpeed();
        // Cycles 0 to 6 and wraps to 0; saved at once.
        const int next = (stored + 1) % 7;
        GetUserConfig().Set("speed", next);
        if (auto* label = dynamic_cast<CLabelEntity*>(FindNamed("game speed text"))) label->SetText(SpeedName(next));
        break;
    }
    default: break;
    }
}

bool CTitleMode::QuitRequest() {
    // Escape on the display test rejects the change. Anywhere else it steps back one page, or asks
    // to quit on the last one. It always returns true, so the mode itself never quits from here.
    if (GetPage() == kPageDisplayTest) {
        RejectDisplay();
        return true;
    }
    if (m_pages.size() > 1) PopPage();
    else PushPage(kPageQuitConfirm);
    return true;
}

// ---------------------------------------------------------------------------- display settings

void CTitleMode::ReadDisplaySettings() {
    CGame* game = GetGame();
    // Full screen is read from the display port itself. The depth comes from the config, where any
    // value other than 8 or 16 becomes 32, and the scale is clamped to 0..kLargestScaleChoice.
    m_currentFullScreen = game && game->GetDisplayPort() && game->GetDisplayPort()->IsFullScreen();
    int depth = GetUserConfig().GetInt("depth", 32);
    if (depth != 8 && depth != 16) depth = 32;
    m_currentDepth = depth;
    m_selectedDepth = m_currentDepth;
    m_selectedFullScreen = m_currentFullScreen;
    m_currentScale = std::clamp(GetUserConfig().GetInt("scale", 0), 0, kLargestScaleChoice);
    m_selectedScale = m_currentScale;
}

void CTitleMode::UpdateDisplayPage() {
    if (auto* label = dynamic_cast<CLabelEntity*>(FindNamed("fullscreen text")))
        label->SetText(m_selectedFullScreen ? "Yes" : "No (windowed mode)");
    if (auto* label = dynamic_cast<CLabelEntity*>(FindNamed("depth text"))) label->SetText(DepthName(m_selectedDepth));
    if (auto* label = dynamic_cast<CLabelEntity*>(FindNamed("scale text")))
        label->SetText(ScaleName(m_selectedScale).View());
    // Apply is enabled only while at least one choice differs from the current settings.
    if (auto* apply = dynamic_cast<CButton*>(FindNamed("apply graphics")))
        apply->SetEnabled(m_selectedDepth != m_currentDepth || m_selectedFullScreen != m_currentFullScreen ||
                          m_selectedScale != m_currentScale);
}

void CTitleMode::WriteDisplaySettings(bool fullscreen, int depth, int scale) {
    GetUserConfig().Set("depth", depth);
    // Full screen is stored as text made by FromBool, while depth and scale are stored as numbers.
    GetUserConfig().Set("fullscreen", Norv::CString::FromBool(fullscreen));
    GetUserConfig().Set("scale", scale);
}

void CTitleMode::ApplyDisplay(bool fullscreen, int depth, int scale) {
    CGame* game = GetGame();
    if (!game) return;
    // This only asks for the change. m_displayChangeAsked lets Tick check the result once the
    // request has been served.
    game->RequestDisplayChange(fullscreen, depth, scale);
    game->RequestCursor(false);
    m_displayChangeAsked = true;
}

void CTitleMode::StartDisplayDeadline() {
    CGame* game = GetGame();
    if (!game) return;
    // Real time, checked by the main loop on every pass: the answer is due whether or not
    // this screen gets ticks (paused, covered, or frames skipped on a display that barely
    // works).
    game->SetRealTimeDeadline(GetGameClock().GetTime() + kDisplayTestSeconds, [this] {
        // The deadline has already fired, so the flag is cleared first and CancelDisplayDeadline
        // will not cancel a later one.
        m_deadlineSet = false;
        // Rejects only if the test page is still up; an answer given before then has already moved
        // on.
        if (GetPage() == kPageDisplayTest) RejectDisplay();
    });
    m_deadlineSet = true;
}

void CTitleMode::CancelDisplayDeadline() {
    if (!m_deadlineSet) return;
    m_deadlineSet = false;
    if (CGame* game = GetGame()) game->CancelRealTimeDeadline();
}

void CTitleMode::AcceptDisplay() {
    // The selection becomes current and is written. Popping then rebuilds the display page, which
    // restarts its choices from these values.
    CancelDisplayDeadline();
    m_currentDepth = m_selectedDepth;
    m_currentFullScreen = m_selectedFullScreen;
    m_currentScale = m_selectedScale;
    WriteDisplaySettings(m_currentFullScreen, m_currentDepth, m_currentScale);
    if (GetStartupConfig().GetBool("testdisplay")) {
        if (CGame* game = GetGame()) game->Quit(1);
        return;
    }
    PopPage();
}

void CTitleMode::RejectDisplay() {
    CancelDisplayDeadline();
    // The selection returns to the current values. Under "testdisplay" the game quits without
    // restoring; otherwise the previous display is asked for again and rewritten.
    m_selectedDepth = m_currentDepth;
    m_selectedFullScreen = m_currentFullScreen;
    m_selectedScale = m_currentScale;
    if (GetStartupConfig().GetBool("testdisplay")) {
        if (CGame* game = GetGame()) game->Quit(-1);
        return;
    }
    ApplyDisplay(m_currentFullScreen, m_currentDepth, m_currentScale);
    WriteDisplaySettings(m_currentFullScreen, m_currentDepth, m_currentScale);
    PopPage();
}

// ---------------------------------------------------------------------------- high scores

void CTitleMode::PressKey(const Norv::CString& key) {
    const bool back = key == kBackKey;
    // Once the name reaches kMaxNameLength, every key but the back key is ignored.
    if (!back && m_enteredName.GetLength() >= kMaxNameLength) return;
    if (back) {
        if (!m_enteredName.IsEmpty()) m_enteredName.Truncate(m_enteredName.GetLength() - 1);
    } else if (key == kSpaceKey) {
        m_enteredName += ' ';
    } else if (key.GetLength() == 1) {
        m_enteredName += key[0];
    }
    // Title-cased after every key: clicking "J" then "O" gives "JO", which becomes "Jo".
    m_enteredName = TitleCase(m_enteredName.View());
    if (auto* label = dynamic_cast<CLabelEntity*>(FindNamed("score text"))) {
        label->SetText((m_enteredName + "_").View());
        label->CentreOn(320);
    }
}

void CTitleMode::TakeTypedKeys() {
    CGame* game = GetGame();
    if (!game) return;
    auto& presses = game->GetKeyPresses();
    // Stops as soon as the page changes (FinishNameEntry moves to the scores), and any presses
    // left stay in the queue.
    while (!presses.empty() && GetPage() == kPageNameEntry) {
        const Norv::CString key = KeyForSymbol(presses.front().key);
        presses.pop_front();
        if (key == "OK") FinishNameEntry();
        else if (!key.IsEmpty()) {
            PressKey(key);
            game->PlaySound("buttonpress");
        }
    }
}

void CTitleMode::EnterPendingScore() {
    // The flag is cleared first, so a later call, as from the destructor after a finished entry,
    // enters nothing.
    if (!m_entryPending) return;
    m_entryPending = false;
    CGame* game = GetGame();
    if (!game) return;
    Norv::CString name = m_enteredName;
    name.Trim();
    // A name that is blank after trimming is entered as "nobody". The table is saved only when Add
    // takes the score.
    if (name.IsEmpty()) name = "nobody";
    if (game->GetHiScoreTable(m_tableName.View()).Add(name, m_newScore)) game->SaveHiScores();
}

void CTitleMode::FinishNameEntry() {
    EnterPendingScore();
    m_enteredName.Empty();
    // The stack becomes the main page with the scores over it, so Back from the table goes to the
    // main page.
    m_pages.assign(1, kPageMain);
    PushPage(kPageHiScores);
}

// ---------------------------------------------------------------------------- ticking and drawing

void CTitleMode::Burst() {
    // Each projected bob inside x 10..630 and above y 470 becomes a bouncing ball, sent in a
    // random direction at a speed of up to 3. The cloud then moves on to its next formation.
    if (!m_bobs) return;
    auto found = m_sprites.find("ball");
    ISprite* ball = found == m_sprites.end() ? nullptr : found->second.get();
    for (const SProjectedBob& bob : m_bobs->Project()) {
        if (bob.x < 10 || bob.x > 630 || bob.y >= 470) continue;
        const float a = Uniform() * 6.2831853f, s = Uniform() * 3.0f;
        auto* bouncy = new CBounceyEntity(m_entities, ball, C3DBobsEntity::kDepth);
        bouncy->Launch(static_cast<float>(bob.x), static_cast<float>(bob.y), s * std::cos(a), s * std::sin(a));
        bouncy->SetFloor(470.0f);
        bouncy->SetFade(3.0, 4.0);
        bouncy->SetSound(false);
    }
    m_bobs->NextFormation();
}

bool CTitleMode::StepPointer(int dx, int dy, int& x, int& y) { return m_buttons.StepFrom(dx, dy, x, y); }

bool CTitleMode::Tick(double time) {
    if (m_leaving) return false;
    CGame* game = GetGame();
    ++m_ticks;
    m_pose.x += m_vx;
    m_pose.y += m_vy;
    m_pose.z += m_vz;
    m_pose.ax += m_wx;
    m_pose.ay += m_wy;
    m_pose.az += m_wz;
    bool turned = false;
    // The pose stays in a box of x -40..40, y -30..30 and z -90..-30, and turns back at the edges.
    // Any turn also picks new spin rates, each a draw divided by 150.
    if (m_pose.x < -40 || m_pose.x > 40) m_vx = -m_vx, turned = true;
    if (m_pose.y < -30 || m_pose.y > 30) m_vy = -m_vy, turned = true;
    if (m_pose.z < -90 || m_pose.z > -30) m_vz = -m_vz, turned = true;
    if (turned) {
        m_wx = Uniform() / 150.0f;
        m_wy = Uniform() / 150.0f;
        m_wz = Uniform() / 150.0f;
    }
    // Every kBurstTicks ticks the bobs burst into falling balls.
    if (m_ticks % kBurstTicks == 0) Burst();
    // Brings the zoom set by BuildPage back to 1.0.
    m_zoom = std::max(1.0f, m_zoom - 0.02f);
    m_entities.UpdateAll(time);

    // A display that came up other than asked for (a full screen that was refused) is
    // a rejected one: it is not kept, and the page says so at once.
    if (GetPage() == kPageDisplayTest && m_displayChangeAsked && game && !game->IsDisplayChangeRequested()) {
        m_displayChangeAsked = false;
        if (IDisplayPort* port = game->GetDisplayPort(); port && port->IsFullScreen() != m_selectedFullScreen) {
            Norv::LogLine("Display: the new settings could not be used; the previous ones are restored");
            RejectDisplay();
        }
    }

    if (!game) return true;
    // Typed keys are taken before clicks, so both reach the name in the order handled here.
    if (GetPage() == kPageNameEntry) TakeTypedKeys();
    m_buttons.SetPressed(game->GetMouseX(), game->GetMouseY(), game->IsButtonDown(1));
    if (game->IsButtonReleased(1)) {
        m_buttons.Click(game->GetMouseX(), game->GetMouseY());
        // A click may have finished the mode or started leaving it, and the tick stops there.
        if (m_leaving || IsFinished()) return false;
    }
    // A release of button 3 drops an extra ball.
    if (game->IsButtonReleased(3)) {
        auto found = m_sprites.find("ball");
        auto* ball = new CBounceyEntity(m_entities, found == m_sprites.end() ? nullptr : found->second.get(), 10);
        ball->SetFloor(470.0f);
    }
    // Only on the main page at the bottom of the stack, with no score waiting for a name. After
    // kIdleSeconds without mouse movement the credits are pushed, and the timer is reset first so
    // they do not start again at once.
    if (GetPage() == kPageMain && m_pages.size() == 1 && !m_entryPending &&
        GetGameClock().GetTime() - game->GetInput().GetLastMouseMoveTime() >= kIdleSeconds) {
        game->GetInput().SetLastMouseMoveTime(GetGameClock().GetTime());
        QueueScreen(new CCreditsMode(), false);
        return false;
    }
    return true;
}

void CTitleMode::Draw(Norv::CImage& image) {
    CGame* game = GetGame();
    if (game) m_buttons.UpdateHover(game->GetMouseX(), game->GetMouseY());
    if (m_bobs) {
        // The pose is advanced by the clock's fraction of a tick, so the bobs move smoothly
        // between ticks. The stored pose itself is left unchanged.
        const float f = static_cast<float>(GetGameClock().GetFraction());
        SBobPose pose = m_pose;
        pose.x += m_vx * f;
        pose.y += m_vy * f;
        pose.z += m_vz * f;
        pose.ax += m_wx * f;
        pose.ay += m_wy * f;
        pose.az += m_wz * f;
        pose.zoom = m_zoom;
        m_bobs->SetPose(pose);
    }
    if (m_background.HasPixels()) {
        // Always from the palette as loaded: dimming in place would darken it a little
        // more every frame.
        if (m_dimApplied != m_dim) {
            DimPalette(m_backgroundLoaded, m_background, m_dim);
            m_dimApplied = m_dim;
        }
        image.CopyToPosition(m_background, 0, 0);
    } else {
        image.Clear(Norv::CColour(0, 0, 0));
    }
    CFrameCanvas canvas(image);
    if (const IFont* small = m_fonts.Get(CGame::kFontSmall))
        canvas.DrawText(*small, m_versionText.View(), 5, 475, kWhite, 40, kBlendAlpha);
    // Entities are drawn last, over the background and the version text.
    m_entities.DrawAll(canvas);
}

}  // namespace Bounzel
