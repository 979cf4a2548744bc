#pragma once
// CEditorMode: the level editor's screen. The whole 640x480 screen is the level's 32x24
// grid, drawn with the game's tiles over the background user levels play on. Tab opens
// the tool panel over one half of the screen (the half away from the pointer): every
// tile of the tile collection with its name on hover, the ball with its direction, speed
// and "suspended" flag, the eraser, the drag shapes (line, box, filled box), the level's
// title, author and scroll text typed in place, the file name, and the buttons.
//
// Left click paints the brush, a left drag paints a line or a box of it (previewed while
// the button is held), a right click picks the cell under the pointer as the brush.
// Ctrl+Z and Ctrl+Y undo and redo, Ctrl+S saves into "user levels/" (locations.h says
// where), F9 test-plays.
//
// The level check runs on the level a moment after each change, and what it finds is
// drawn on the grid: a red frame on each cell with a problem (a pill no ball can reach),
// and the level's own problems (no pills, no balls, a level that wins with no input)
// in the status line.
//
// Test play pushes the game mode over the editor with the level as a user level; a lost
// life, the level won or Escape come back here as the editor was left. A won attempt is
// replayed by the verifier and, when it wins there too, becomes the level's proof:
// saved beside the level as "NAME.bzdemo" (at once if the level is saved as it was
// won, otherwise with the next save of that same level).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/mode.h"
#include "editor/edit_model.h"
#include "editor/level_document.h"
#include "foundation/image.h"
#include "foundation/string.h"
#include "gamemode/game_mode.h"
#include "gamemode/level_check.h"
#include "puzzle/demo.h"
#include "ui/game_fonts.h"

namespace Bounzel {

class CGameResources;
class CSpriteAdapter;

class CEditorMode : public CMode {
public:
    // How long after the last change the level check runs, in game seconds, and how many
    // ticks of play without input it judges a level by.
    static constexpr double kCheckDelay = 0.4;
    static constexpr uint32_t kCheckTicks = 6000;
    static constexpr int kKeyF9 = 290;

    enum ETool { kToolTile, kToolBall, kToolErase };
    // The typed fields of the panel.
    enum EField { kNoField = -1, kFieldTitle, kFieldAuthor, kFieldScroll, kFieldName, kFieldCount };

    // Opens the level file at the path; an empty path (or a file that is not there) gives
    // an empty level. A file that does not read whole opens as far as it reads.
    explicit CEditorMode(const Norv::CString& path = Norv::CString());
    ~CEditorMode() override;

    // The tiles (and the sprites the check and the verifier play with); without them the
    // editor loads its own from the assets drive when it starts.
    void SetResources(std::shared_ptr<CGameResources> resources) { m_resources = std::move(resources); }
    // The tile names the palette offers; without them, every tile of the assets drive.
    void SetPalette(std::vector<std::string> names) { m_palette = std::move(names); }

    void Start() override;
    void Resume() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    bool QuitRequest() override;
    // The editor's keys are its own: Tab opens the tools, letters go into the fields, and
    // Enter ends a field. None of them may stand for a click or a pointer step, or Tab
    // would also pick the cell under the pointer as the brush.
    bool TakesTypedText() const override { return true; }

    // ---- what the screen does, for the input handlers and for tests
    CEditModel& GetModel() { return m_model; }
    const std::vector<CLevelDocument::SProblem>& GetLoadProblems() const { return m_loadProblems; }
    void SelectTile(const std::string& name);
    void SelectBall(int direction, int speed, bool suspended);
    void SelectEraser() { m_tool = kToolErase; }
    void SetShape(CEditModel::EShape shape) { m_shape = shape; }
    SEditorCell GetBrush() const;
    // A press and release of the left button on grid cells (a click when both are one).
    void PaintDrag(CCoord from, CCoord to);
    // Takes the cell as the brush (right click).
    void Pick(CCoord cell);
    void SetName(const std::string& name) { m_fieldText[kFieldName] = name; }
    const std::string& GetName() const { return m_fieldText[kFieldName]; }
    // Saves into the user folder under the typed name; false with the reason in the
    // message line.
    bool Save();
    // Runs the level check now on the level as it stands.
    void RunCheck();
    const SLevelCheck& GetCheck() const { return m_check; }
    // How test play ended, as the game mode reports it; the result is taken in when the
    // editor is the top screen again.
    void TrialEnded(CGameMode::ETrialEnd how, const std::string& levelBytes, const CDemo& attempt);
    void TakeTrialResult();
    bool HasProof() const { return !m_proofLevel.empty(); }
    // Whether the proof held is for the level as it stands.
    bool IsProofCurrent() const;
    bool IsPanelOpen() const { return m_panelOpen; }
    const std::string& GetMessage() const { return m_message; }
    const std::string& GetSavedPath() const { return m_savedPath; }

private:
    struct SWidget {
        int x, y, w, h;
        int id;
        std::string text;
        bool on = false;  // drawn lit (the current choice)
    };
    enum EWidgetId {
        kWidgetTile = 0,      // + palette index
        kWidgetBall = 1000,
        kWidgetErase, kWidgetDirection, kWidgetSlower, kWidgetFaster, kWidgetSuspended,
        kWidgetLine, kWidgetBox, kWidgetFill,
        kWidgetField,          // + field
        kWidgetPlay = 1100, kWidgetSave, kWidgetUndo, kWidgetRedo, kWidgetNew, kWidgetBack, kWidgetFlip,
    };

    void LoadFile(const Norv::CString& path);
    void LoadResources();
    void SyncInput();
    void LoadBackground();
    void BuildPanel();
    int PanelTop() const { return m_panelAtTop ? 0 : 480 - kPanelHeight; }
    bool OverPanel(int x, int y) const;
    bool OverStatus(int x, int y) const;
    const SWidget* WidgetAt(int x, int y) const;
    void OnWidget(int id);
    void HandleKeys();
    void HandleMouse();
    void TypeKey(int symbol, bool shift);
    void FocusField(EField field);
    void CommitField();
    void StartTrial();
    void Leave();
    void NewLevel();
    void SetMessage(std::string text);
    void Changed();
    void WriteProofIfCurrent();
    std::string LevelFileName() const;

    void DrawGrid(Norv::CImage& image, double now);
    void DrawBall(Norv::CImage& image, int x, int y, const SEditorCell& ball, int alpha);
    void DrawPanel(Norv::CImage& image, double now);
    void DrawStatus(Norv::CImage& image);

    static constexpr int kPanelHeight = 200;

    Norv::CString m_path;
    CEditModel m_model;
    std::vector<CLevelDocument::SProblem> m_loadProblems;
    std::shared_ptr<CGameResources> m_resources;
    std::vector<std::string> m_palette;
    Norv::CImage m_background;
    std::unique_ptr<CSpriteAdapter> m_pointer;
    CGameFonts m_fonts;
    bool m_started = false;

    // The brush.
    ETool m_tool = kToolTile;
    size_t m_tile = 0;
    int m_ballDirection = kRight, m_ballSpeed = 2;
    bool m_ballSuspended = false;
    CEditModel::EShape m_shape = CEditModel::kLine;

    // The pointer and the buttons.
    uint32_t m_leftDowns = 0, m_leftUps = 0, m_rightDowns = 0;
    bool m_dragging = false;
    CCoord m_dragFrom, m_dragTo;
    bool m_panelOpen = false, m_panelAtTop = false;
    std::vector<SWidget> m_widgets;

    // The fields typed in place.
    EField m_focus = kNoField;
    std::string m_fieldText[kFieldCount];

    // The level check, run a moment after the last change.
    SLevelCheck m_check;
    uint64_t m_checkedState = 0;
    uint64_t m_changedState = 0;
    double m_changedAt = 0.0;
    double m_now = 0.0;

    // Test play and the proof.
    bool m_trialPending = false;
    CGameMode::ETrialEnd m_trialHow = CGameMode::kTrialLeft;
    std::string m_trialLevel;
    CDemo m_trialDemo;
    std::string m_proofLevel;  // the level bytes the proof was won with
    CDemo m_proofDemo;

    std::string m_message;
    double m_messageAt = 0.0;
    std::string m_savedPath;
    bool m_leaveArmed = false;
    bool m_leaving = false;
};

}  // namespace Bounzel
