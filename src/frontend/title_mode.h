#pragma once
// CTitleMode: the home screen. Over the title background a formation of balls turns in
// 3D (C3DBobsEntity) behind four round buttons, and behind them a small tree of pages
// built from the ui buttons: options (game speed, display with its timed confirmation,
// sound volumes), the play choices (tutorial, normal and kid play, the bonus mini games),
// the two high-score tables, the name entry for a new high score and the quit question.
// A stack of pages gives "Back". Settings chosen here go into the player's settings.
//
// The title starts the game (the tutorial here, the packs through the level select), the
// mini games (through the screen directory), and after 25 idle seconds the credits.
//
// A new high score is never lost: it enters the table when the player confirms the name,
// and also when they leave the name entry some other way (the quit question, a closed
// window), as the typed name or "nobody"; the table is written at once.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mode.h"
#include "foundation/image.h"
#include "foundation/string.h"
#include "frontend/bobs_entity.h"
#include "scene/game_entity_host.h"
#include "scene/graphics_adapters.h"
#include "ui/button_group.h"
#include "ui/game_fonts.h"

namespace Bounzel {

class CButton;
class CLabelEntity;
class CTextButton;

enum EOptionsMode {
    kPageMain = 1,
    kPageOptions = 2,
    kPageQuitConfirm = 3,
    kPageDisplayOptions = 4,
    kPageSoundOptions = 5,
    kPageGameOptions = 6,
    kPagePlayOptions = 7,
    kPageBonusMiniGames = 8,
    kPageDisplayTest = 9,
    kPageHiScores = 10,
    kPageNameEntry = 11,
};

class CTitleMode : public CMode {
public:
    // Button ids of the pages.
    enum EAction {
        kBack = 0, kMainMenu = 1, kPlay = 2, kOptionsButton = 3, kScores = 4, kQuit = 5, kQuitYes = 6,
        kDisplayOptions = 7, kSoundOptions = 8, kGameOptions = 9, kColourQuality = 10, kFullScreen = 11,
        kApplyDisplay = 12, kTutorial = 13, kPlayNormal = 14, kMiniGames = 15, kPlayKid = 16, kMiniGame = 17,
        kDisplayAccepted = 18, kDisplayRejected = 19, kNormalTable = 20, kKidTable = 21, kKey = 22,
        kNameDone = 23, kSpeed = 24, kWindowScale = 25, kFrameRate = 26,
    };
    // The window factors the display page cycles through (0: the largest that fits).
    static constexpr int kLargestScaleChoice = 4;
    // The frame caps it offers, in the order it cycles them (0: none).
    static constexpr int kFrameCaps[] = {60, 120, 0};
    // The display test waits this long (real time) for an answer before it restores.
    static constexpr double kDisplayTestSeconds = 15.0;
    // The credits come after this long without the pointer moving.
    static constexpr double kIdleSeconds = 25.0;
    // The formation bursts every this many ticks.
    static constexpr uint32_t kBurstTicks = 1000;
    // A name holds at most this many characters.
    static constexpr size_t kMaxNameLength = 21;

    explicit CTitleMode(EOptionsMode firstPage = kPageMain);
    ~CTitleMode() override;

    // The name entry after a game: the table ("bznormal" or "bzkid") and the score.
    void SetHighScoreEntry(const Norv::CString& table, int score);

    void Start() override;
    void Resume() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    bool QuitRequest() override;
    uint32_t OnMessage(Norv::CMessage& message) override;
    // Keyboard and gamepad play: from button to button.
    bool StepPointer(int dx, int dy, int& x, int& y) override;
    // A name being entered takes the letters (W, A, S, D among them) as text.
    bool TakesTypedText() const override { return GetPage() == kPageNameEntry; }

    // ---- what the pages show (for tests and tools)
    EOptionsMode GetPage() const { return m_pages.empty() ? kPageMain : m_pages.back(); }
    size_t GetPageDepth() const { return m_pages.size(); }
    const Norv::CString& GetEnteredName() const { return m_enteredName; }
    const Norv::CString& GetTableName() const { return m_tableName; }
    // The page's button whose caption is that text (without regard to case), or nullptr.
    CButton* FindButton(std::string_view caption);
    // A page entity by its name ("depth text", "fx slider", ...), or nullptr.
    CGameEntity* FindNamed(std::string_view name);
    // The text of a named label of the page (empty when there is none).
    Norv::CString GetLabelText(std::string_view name);
    int GetSelectedDepth() const { return m_selectedDepth; }
    bool GetSelectedFullScreen() const { return m_selectedFullScreen; }
    int GetCurrentDepth() const { return m_currentDepth; }
    bool GetCurrentFullScreen() const { return m_currentFullScreen; }
    int GetSelectedScale() const { return m_selectedScale; }
    int GetCurrentScale() const { return m_currentScale; }
    CEntityManager& GetEntities() { return m_entities; }
    C3DBobsEntity* GetBobs() { return m_bobs; }
    float GetDim() const { return m_dim; }

    // The texts the game speed setting shows for 0..6.
    static const char* SpeedName(int speed);
    // The stored "speed" as the page shows it: a missing key 0, others held within 0..6.
    static int ShownSpeed();
    // "Low (256 colours)", "Medium (65536 colours)" or "High (16.7 million colours)".
    static const char* DepthName(int depth);
    // "Largest that fits" for 0, else the factor and the window's size.
    static Norv::CString ScaleName(int scale);
    // "60 a second", "120 a second" or "Uncapped" (any other figure as it is).
    static Norv::CString FrameCapName(int framesPerSecond);
    // The stored "maxfps" (the game's default when missing or not a figure).
    static int StoredFrameCap();
    // Title case: the first character and every one after a blank upper case, the rest
    // lower case.
    static Norv::CString TitleCase(std::string_view text);
    // The on-screen key a key of the keyboard stands for on the name entry ("A", "7",
    // "(SPACE)", "(BACK)", "OK" for Return); empty for keys that mean nothing there.
    static Norv::CString KeyForSymbol(int symbol);

    // ---- the background dimmed through its palette, from the copy as loaded
    // Scales every palette entry of source by dim into target (which has the same
    // pixels); both must be palette pictures.
    static void DimPalette(const Norv::CImage& source, Norv::CImage& target, float dim);

private:
    void PushPage(EOptionsMode page);
    void PopPage();
    void ResetPages(EOptionsMode page);
    void BuildPage(EOptionsMode page);
    void Action(int id, CButton* button);

    // Page parts.
    CTextButton* MenuItem(std::string_view text, int y, int id);
    CTextButton* RightAlignedItem(std::string_view text, int right, int y, int id, const IFont* font = nullptr);
    CLabelEntity* Heading(std::string_view text, int y, int spacing);
    CLabelEntity* Label(std::string_view name, std::string_view text, int x, int y, uint32_t colour,
                        const IFont* font = nullptr);
    void Name(CGameEntity* entity, std::string_view name);
    void BuildHiScores();
    void BuildNameEntry();

    // Display settings.
    void ReadDisplaySettings();
    void UpdateDisplayPage();
    void ApplyDisplay(bool fullscreen, int depth, int scale);
    void WriteDisplaySettings(bool fullscreen, int depth, int scale);
    void AcceptDisplay();
    void RejectDisplay();
    void StartDisplayDeadline();
    void CancelDisplayDeadline();

    // High scores.
    void PressKey(const Norv::CString& key);
    void TakeTypedKeys();
    void FinishNameEntry();
    void EnterPendingScore();

    void QueueScreen(CMode* mode, bool set);
    void Burst();

    std::vector<EOptionsMode> m_pages;
    EOptionsMode m_firstPage;
    bool m_started = false;

    CGameFonts m_fonts;
    CGameEntityHost m_host;
    // Sprites are made before the entities and go after them, since the entities draw
    // with them.
    std::map<std::string, std::unique_ptr<CSpriteAdapter>> m_sprites;
    std::unique_ptr<CSpriteAdapter> m_pointer;
    std::vector<SFormation> m_formations;
    CEntityManager m_entities{m_host};
    CButtonGroup m_buttons;
    std::map<std::string, Norv::CHandle> m_named;
    C3DBobsEntity* m_bobs = nullptr;
    CGameEntity* m_logo = nullptr;
    CGameEntity* m_miniLogo = nullptr;

    Norv::CImage m_backgroundLoaded;  // as loaded, never changed
    Norv::CImage m_background;        // the one drawn, its palette dimmed from the loaded one
    float m_dimApplied = -1.0f;

    int m_currentDepth = 32, m_selectedDepth = 32;
    bool m_currentFullScreen = false, m_selectedFullScreen = false;
    int m_currentScale = 0, m_selectedScale = 0;
    bool m_deadlineSet = false;
    bool m_displayChangeAsked = false;

    Norv::CString m_tableName = "bznormal";
    int m_newScore = 0;
    Norv::CString m_enteredName;
    bool m_entryPending = false;

    SBobPose m_pose;
    float m_vx = 0, m_vy = 0, m_vz = 0, m_wx = 0, m_wy = 0, m_wz = 0;
    float m_zoom = 1.0f;
    float m_dim = 1.0f;
    uint32_t m_ticks = 0;
    Norv::CString m_versionText;
    bool m_leaving = false;
};

}  // namespace Bounzel
