#pragma once
// CLevelSelectMode: the screen between the title and the game. One level pack at a time
// as its splash picture, with arrows to page through the packs (the old picture drops
// away), ten numbered level buttons of which those reached so far are open, and "User
// Levels", a paged list of the player's own level files in "user levels/". Choosing a
// pack's picture or a level number plays that pack from there; choosing a user level
// plays that file. Normal and kid play share the screen: the flag goes on to the game.
//
// Beside each user level is "Edit", which opens it in the level editor, and a mark on the
// levels whose proof beside them still holds; "New Level" opens the editor on an empty
// level. The editor lives above this screen and is reached through the screen directory.
//
// The user level list shows names without their extension, but each row remembers the
// file it was listed from, so "a.v2.bzlevel" opens itself (not "a.bzLevel"), whatever
// the case of its extension. Paging removes the previous rows by their handles, so a
// click can only ever start a level of the page shown.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mode.h"
#include "foundation/config.h"
#include "foundation/image.h"
#include "foundation/string.h"
#include "scene/game_entity_host.h"
#include "scene/graphics_adapters.h"
#include "ui/button_group.h"
#include "ui/game_fonts.h"

namespace Bounzel {

class CButton;
class CSpriteButton;

class CLevelSelectMode : public CMode {
public:
    enum EAction {
        kLeft = 1, kRight = 2, kSplash = 3, kUserRight = 4, kUserLeft = 5, kUserLevels = 6, kUserBack = 7,
        kBack = 8, kLevel = 9, kUserLevel = 10, kNewLevel = 11, kEditLevel = 12,
    };
    static constexpr int kUserRows = 10;
    // The player's own levels are in "user levels/" beside the game, or in the data folder
    // for an installed game (locations.h); a row opens that folder's path of its file.
    static Norv::CString UserLevelPath(const Norv::CString& file);
    // A folder with more level files than this lists the first ones (in natural order of
    // what was read) and says so in the log.
    static constexpr size_t kMaxUserLevels = 5000;

    struct SUserLevel {
        Norv::CString name;  // what the row shows: the file name up to its first "."
        Norv::CString file;  // the file itself, as listed
    };

    explicit CLevelSelectMode(bool kidMode);
    ~CLevelSelectMode() override;

    // Opens on the user levels (the game sets it when it comes back from one).
    void SetStartOnUserLevels(bool on) { m_startOnUserLevels = on; }

    void Start() override;
    bool Tick(double time) override;
    void Draw(Norv::CImage& image) override;
    bool QuitRequest() override;
    uint32_t OnMessage(Norv::CMessage& message) override;
    // Keyboard and gamepad play: from button to button.
    bool StepPointer(int dx, int dy, int& x, int& y) override;

    // The user level files of a folder listing, by name in natural order.
    static std::vector<SUserLevel> UserLevelsOf(const std::vector<Norv::CString>& fileNames);

    // ---- for tests and tools
    const std::vector<Norv::CString>& GetPacks() const { return m_packNames; }
    int GetCurrentPack() const { return m_currentPack; }
    const std::vector<SUserLevel>& GetUserLevels() const { return m_userLevels; }
    int GetUserOffset() const { return m_userOffset; }
    bool IsOnUserPage() const { return m_userPage; }
    CButtonGroup& GetButtons() { return m_buttons; }
    CButton* FindButton(std::string_view caption);
    CButton* FindNamed(std::string_view name);
    // What starting would hand to the game (set instead of starting when there is no
    // game mode, as in tests).
    const Norv::CString& GetStartedPack() const { return m_startedPack; }
    int GetStartedLevel() const { return m_startedLevel; }
    const Norv::CString& GetStartedPath() const { return m_startedPath; }
    // The file the editor was (or, without an editor, would have been) opened on.
    const Norv::CString& GetEditedPath() const { return m_editedPath; }
    bool IsEditorAsked() const { return m_editorAsked; }
    // Whether the row shown at that place carries the proven mark.
    bool IsRowProven(size_t row) const { return row < m_rowProven.size() && m_rowProven[row]; }
    void Action(int id, CButton* button);

private:
    struct SPack {
        Norv::CString name;
        std::unique_ptr<CSpriteAdapter> splash;
        CSpriteButton* button = nullptr;
    };

    void BuildPackPage();
    void RefreshPackPage();
    void BuildUserPage();
    void ShowUserList();
    void ClearPage();
    void StartPack(int levelIndex);
    void StartUserLevel(const Norv::CString& file);
    // Opens the level editor on the file (empty: a new level); nothing without an editor.
    void OpenEditor(const Norv::CString& file);
    void StartGame();
    void Leave();
    CButton* AddSpriteButton(const char* sprite, int x, int y, int id, const char* name);
    CButton* AddTextButton(std::string_view text, int y, int id);
    ISprite* Sprite(const char* name);

    bool m_kidMode;
    bool m_startOnUserLevels = false;
    bool m_started = false;
    CGameFonts m_fonts;
    CGameEntityHost m_host;
    std::map<std::string, std::unique_ptr<CSpriteAdapter>> m_sprites;
    std::unique_ptr<CSpriteAdapter> m_pointer;
    std::vector<SPack> m_packs;
    std::vector<Norv::CString> m_packNames;
    CEntityManager m_entities{m_host};
    CButtonGroup m_buttons;
    std::map<std::string, Norv::CHandle> m_named;
    std::vector<Norv::CHandle> m_userRows;
    std::vector<Norv::CHandle> m_editButtons;  // the "Edit" buttons and proven marks shown
    std::vector<std::pair<Norv::CHandle, Norv::CString>> m_editFiles;  // each "Edit" and its file
    std::vector<Norv::CString> m_rowFiles;  // the file of each row shown, by row
    Norv::CImage m_background;
    int m_currentPack = 0;
    std::vector<SUserLevel> m_userLevels;
    int m_userOffset = 0;
    bool m_userPage = false;
    Norv::CString m_startedPack, m_startedPath, m_editedPath;
    bool m_editorAsked = false;
    std::vector<bool> m_rowProven;
    int m_startedLevel = -1;
    bool m_leaving = false;
};

}  // namespace Bounzel
