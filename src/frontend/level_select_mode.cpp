/*
 * Runs level select as two pages built in one entity manager: the pack page (a splash per pack,
 * arrows and ten level buttons) and the user page (a paged list of level files from the
 * user-levels folder). Each Build call clears the page first, then creates buttons whose ids
 * Action switches on when OnMessage receives a click. Buttons needed later are kept by handle in
 * m_named, m_userRows and m_editButtons, so a removed one resolves to nothing rather than a
 * dangling pointer. Leave, StartGame and OpenEditor share m_leaving, so only the first of them
 * queues a new mode.
 */
#include "frontend/level_select_mode.h"

#include <algorithm>

#include "app/game.h"
#include "app/locations.h"
#include "app/screens.h"
#include "app/settings.h"
#include "foundation/drive.h"
#include "foundation/output_stream.h"
#include "frontend/front_end_assets.h"
#include "frontend/label_entity.h"
#include "frontend/title_mode.h"
#include "gamemode/game_mode.h"
#include "puzzle/demo.h"
#include "puzzle/pack.h"
#include "scene/effects.h"
#include "ui/pointer.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"

namespace Bounzel {

namespace {
constexpr int kUserRowDepth = 10;
constexpr int kUserRowWidth = 350;
}  // namespace

CLevelSelectMode::CLevelSelectMode(bool kidMode) : m_kidMode(kidMode), m_pointer(MakePointerSprite()) {}

// Entities are cleared in the body, before any member is destroyed, since buttons and splashes
// draw sprites held in m_sprites and m_packs.
CLevelSelectMode::~CLevelSelectMode() { m_entities.Clear(); }

// Null for a name Start did not load, as when there was no game.
ISprite* CLevelSelectMode::Sprite(const char* name) {
    auto found = m_sprites.find(name);
    return found == m_sprites.end() ? nullptr : found->second.get();
}

// Only level files are kept, and the cap is applied before sorting, so which files are dropped
// follows the listing order. The sort uses CompareNatural on the stem, then on the whole file name
// when stems tie, so two files with one stem still get a fixed order.
std::vector<CLevelSelectMode::SUserLevel> CLevelSelectMode::UserLevelsOf(const std::vector<Norv::CString>& fileNames) {
    std::vector<SUserLevel> levels;
    for (const auto& file : fileNames) {
        if (!CPack::IsLevelFile(file.View())) continue;
        if (levels.size() >= kMaxUserLevels) {
            Norv::LogLine(Norv::CString::Formatted("User levels: more than %zu files, the rest are not listed",
                                                   kMaxUserLevels));
            break;
        }
        levels.push_back({CPack::StemOf(file.View()), file});
    }
    std::stable_sort(levels.begin(), levels.end(), [](const SUserLevel& a, const SUserLevel& b) {
        const int c = Norv::CompareNatural(a.name.View(), b.name.View());
        return c != 0 ? c < 0 : Norv::CompareNatural(a.file.View(), b.file.View()) < 0;
    });
    return levels;
}

// Without a game no sprite, pack or background is loaded, but a page is still built.
void CLevelSelectMode::Start() {
    if (m_started) return;
    m_started = true;
    CGame* game = GetGame();
    if (game) {
        Norv::CDrive& assets = game->GetAssetsDrive();
        for (const char* name : {"levelbutton1", "leftbutton", "rightbutton"})
            m_sprites[name] =
                std::make_unique<CSpriteAdapter>(LoadSprite(assets, Norv::CString("/levelselect/") + name + ".sprite"));
        LoadBackground(assets, m_background);
        Norv::CDrive& levels = game->GetLevelsDrive();
        // m_packNames is filled alongside m_packs, so one index names and shows the same pack.
        for (const auto& name : ListPacks(levels)) {
            SPack pack;
            pack.name = name;
            pack.splash = std::make_unique<CSpriteAdapter>(LoadSprite(levels, Norv::CString("/") + name.View() + "/splash.sprite"));
            m_packNames.push_back(name);
            m_packs.push_back(std::move(pack));
        }
        if (m_packs.empty()) Norv::LogLine("Level select: the levels drive holds no pack to offer");
        game->RequestMusic(assets.OpenFile("/titlemode/music/cyber.ogg", Norv::kModeRead), true);
    }
    if (m_startOnUserLevels) BuildUserPage();
    else BuildPackPage();
}

// ---------------------------------------------------------------------------- pages

void CLevelSelectMode::ClearPage() {
    // Removes every entity of the page, cursor and heading too; the pack buttons' pointers are
    // reset because their entities are gone.
    for (CGameEntity* entity : m_entities.GetEntities()) entity->RemoveSelf();
    m_buttons = CButtonGroup();
    m_named.clear();
    m_userRows.clear();
    m_rowFiles.clear();
    for (auto& pack : m_packs) pack.button = nullptr;
}

CButton* CLevelSelectMode::AddSpriteButton(const char* sprite, int x, int y, int id, const char* name) {
    // The handle goes into m_named so FindNamed can reach the button later by name.
    auto* button = new CSpriteButton(m_entities, GetHandle(), Sprite(sprite), x, y);
    button->SetHitMargin(4);
    button->SetId(id);
    button->SetName(name);
    m_named[name] = button->GetHandle();
    m_buttons.Add(button);
    return button;
}

CButton* CLevelSelectMode::AddTextButton(std::string_view text, int y, int id) {
    auto* button = new CTextButton(m_entities, GetHandle(), m_fonts.Game(), 0, y, text, kGreen);
    button->CentreOn(320);
    button->SetId(id);
    m_buttons.Add(button);
    return button;
}

// Null when the name is unknown or its handle no longer resolves to a CButton.
CButton* CLevelSelectMode::FindNamed(std::string_view name) {
    auto found = m_named.find(std::string(name));
    return found == m_named.end() ? nullptr : dynamic_cast<CButton*>(m_entities.Resolve(found->second));
}

// The first button whose caption matches without regard to case.
CButton* CLevelSelectMode::FindButton(std::string_view caption) {
    for (CButton* button : m_buttons.GetButtons())
        if (button->GetCaption().EqualsNoCase(caption)) return button;
    return nullptr;
}

void CLevelSelectMode::BuildPackPage() {
    ClearPage();
    m_userPage = false;
    auto* heading = new CLabelEntity(m_entities, m_fonts.Title(), "Select Level Pack", 0, 60, kWhite, 9, 2);
    heading->CentreOn(320);
    new CMouseCursorEntity(m_entities, m_pointer.get(), 11);
    AddSpriteButton("leftbutton", 140, 175, kLeft, "left button");
    AddSpriteButton("rightbutton", 500, 175, kRight, "right button");
    // Ten level buttons 40 pixels apart: button 0 at x 125, button 9 at x 485.
    for (int i = 0; i < 10; ++i) {
        auto* button = new CLevelButton(m_entities, GetHandle(), Sprite("levelbutton1"), 125 + 40 * i, 275,
                                        m_fonts.Game(), Norv::CString::FromInt(i + 1).View());
        button->SetMaskHitTest(true);
        button->SetId(kLevel);
        button->SetNumber(i);
        const Norv::CString name = Norv::CString::Formatted("lev button %d", i);
        button->SetName(name);
        m_named[name.ToStdString()] = button->GetHandle();
        m_buttons.Add(button);
    }
    AddTextButton("User Levels", 370, kUserLevels);
    AddTextButton("Back", 440, kBack);
    // Every splash starts hidden and inactive; RefreshPackPage shows only the current one.
    for (auto& pack : m_packs) {
        pack.button = new CSpriteButton(m_entities, GetHandle(), pack.splash.get(), 170, 100);
        pack.button->SetId(kSplash);
        pack.button->SetActive(false);
        pack.button->SetVisible(false);
        m_buttons.Add(pack.button);
    }
    if (m_packs.empty()) {
        auto* none = new CLabelEntity(m_entities, m_fonts.Game(), "No level packs found", 0, 175, kWhite, 9);
        none->CentreOn(320);
    }
    RefreshPackPage();
}

// Clamps the current pack into range (0 when there are none), shows its splash alone and enables
// the arrows and level buttons for it.
void CLevelSelectMode::RefreshPackPage() {
    const int count = static_cast<int>(m_packs.size());
    m_currentPack = count == 0 ? 0 : std::clamp(m_currentPack, 0, count - 1);
    for (int i = 0; i < count; ++i) {
        if (CSpriteButton* button = m_packs[static_cast<size_t>(i)].button) {
            button->SetActive(i == m_currentPack);
            button->SetVisible(i == m_currentPack);
        }
    }
    if (CButton* left = FindNamed("left button")) left->SetEnabled(m_currentPack > 0);
    if (CButton* right = FindNamed("right button")) right->SetEnabled(m_currentPack < count - 1);
    // Without a pack nothing can be started; with one, the levels reached so far are open.
    const int completed = count == 0 ? -1 : GetCompletedLevels(GetUserConfig(), m_packNames[static_cast<size_t>(m_currentPack)].View());
    // Level button i is enabled when i is at most the value GetCompletedLevels gives: with 2,
    // buttons 0 to 2 are open; with no pack, -1 closes all ten.
    for (int i = 0; i < 10; ++i)
        if (CButton* level = FindNamed(Norv::CString::Formatted("lev button %d", i).View())) level->SetEnabled(i <= completed);
}

void CLevelSelectMode::BuildUserPage() {
    ClearPage();
    m_userPage = true;
    auto* heading = new CLabelEntity(m_entities, m_fonts.Title(), "Select User Level", 0, 60, kWhite, 9, 2);
    heading->CentreOn(320);
    new CMouseCursorEntity(m_entities, m_pointer.get(), 11);
    std::vector<Norv::CString> files;
    const Norv::CString folder = UserLevelPath(Norv::CString());
    Norv::CDiskDrive levels(folder);
    if (levels.IsValid()) {
        Norv::CArray<Norv::SDriveEntry> entries;
        levels.List(entries, false, true);
        for (const auto& entry : entries) files.push_back(entry.name);
    } else {
        std::string_view name = folder.View();
        // A trailing slash is dropped for the log, so "levels/" shows as "levels" while "/" alone
        // stays.
        if (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
        Norv::LogLine(Norv::CString("Level select: no folder '") + name + "'");
    }
    m_userLevels = UserLevelsOf(files);
    m_userOffset = 0;
    AddSpriteButton("leftbutton", 120, 236, kUserLeft, "left level button");
    AddSpriteButton("rightbutton", 520, 236, kUserRight, "right level button");
    // With the editor there, "New Level" stands beside "Back".
    const bool editor = HasScreen(EScreen::kEditor);
    // With the editor, "New Level" is centred on 210 and "Back" on 450, both at y 450; without it
    // "Back" stays centred on 320.
    if (editor) static_cast<CTextButton*>(AddTextButton("New Level", 450, kNewLevel))->CentreOn(210);
    CButton* back = AddTextButton("Back", 450, kUserBack);
    if (editor) static_cast<CTextButton*>(back)->CentreOn(450);
    ShowUserList();
}

// Rebuilds just the rows of the list from m_userOffset, keeping the heading, cursor, arrows and
// bottom buttons.
void CLevelSelectMode::ShowUserList() {
    // The rows of the page before go by their handles: whatever depth they were made at,
    // none of them can take a click meant for this page.
    for (const auto& handle : m_userRows)
        if (CGameEntity* row = m_entities.Resolve(handle)) row->RemoveSelf();
    for (const auto& handle : m_editButtons)
        if (CGameEntity* edit = m_entities.Resolve(handle)) edit->RemoveSelf();
    m_userRows.clear();
    m_editButtons.clear();
    m_editFiles.clear();
    m_rowFiles.clear();
    m_rowProven.clear();
    const bool editor = HasScreen(EScreen::kEditor);
    const int count = static_cast<int>(m_userLevels.size());
    // The offset is held within the list, 0 when it is empty, so an arrow step past the end still
    // shows the last row.
    m_userOffset = std::clamp(m_userOffset, 0, std::max(0, count - 1));
    for (int k = 0; k < kUserRows && m_userOffset + k < count; ++k) {
        const SUserLevel& level = m_userLevels[static_cast<size_t>(m_userOffset + k)];
        // Rows stand 33 pixels apart from y 104: row 0 at 104, row 1 at 137.
        auto* row = new CTextButton(m_entities, GetHandle(), m_fonts.Game(), 0, 104 + 33 * k, level.name.View(), kGreen);
        row->SetDepth(kUserRowDepth);
        row->TruncateToWidth(kUserRowWidth);
        row->CentreOn(320);
        row->SetMargin(0);
        row->SetId(kUserLevel);
        m_buttons.Add(row);
        m_userRows.push_back(row->GetHandle());
        m_rowFiles.push_back(level.file);
        // A proof beside the level that still holds its bytes: the level is proven.
        const bool proven = HasCurrentProof(UserLevelPath(level.file));
        m_rowProven.push_back(proven);
        if (proven) {
            auto* mark = new CLabelEntity(m_entities, m_fonts.Get(CGame::kFontSmall), "proven", 24, 104 + 33 * k + 8,
                                          kYellow, kUserRowDepth);
            // The mark is kept with the edit buttons, so the next call to ShowUserList removes it
            // with them.
            m_editButtons.push_back(mark->GetHandle());
        }
        if (editor) {
            auto* edit = new CTextButton(m_entities, GetHandle(), m_fonts.Game(), 570, 104 + 33 * k, "Edit", kGreen);
            edit->SetDepth(kUserRowDepth);
            edit->SetMargin(0);
            edit->SetId(kEditLevel);
            m_buttons.Add(edit);
            m_editButtons.push_back(edit->GetHandle());
            // Pairs the edit button's handle with its file, so Action can tell which row's button
            // was clicked.
            m_editFiles.emplace_back(edit->GetHandle(), level.file);
        }
    }
    if (CButton* left = FindNamed("left level button")) left->SetEnabled(m_userOffset > 0);
    // The right arrow is enabled only while rows remain past this page.
    if (CButton* right = FindNamed("right level button")) right->SetEnabled(m_userOffset + kUserRows < count);
}

// ---------------------------------------------------------------------------- actions

uint32_t CLevelSelectMode::OnMessage(Norv::CMessage& message) {
    // Only button messages with flag 0 are handled; any other message goes on unhandled.
    auto* click = dynamic_cast<CButtonMsg*>(&message);
    if (!click || click->GetFlag() != 0) return Norv::kMessageNotHandled;
    CButton* button = click->GetButton();
    if (!button) return Norv::kMessageNotHandled;
    Action(button->GetId(), button);
    return Norv::kMessageHandled;
}

void CLevelSelectMode::Action(int id, CButton* button) {
    const int count = static_cast<int>(m_packs.size());
    switch (id) {
    case kLeft:
    case kRight: {
        // With no pack the arrows do nothing.
        if (count == 0) break;
        // The picture shown drops away as the next one comes.
        auto* drop = new CProjectileEntity(m_entities, m_packs[static_cast<size_t>(m_currentPack)].splash.get(), 10);
        drop->Launch(170.0f, 100.0f, 0.0f, 0.0f, 0.05f, 1.0);
        // The index wraps around: with 3 packs, left from pack 0 gives (0 + 3 - 1) % 3 = 2.
        m_currentPack = id == kLeft ? (m_currentPack + count - 1) % count : (m_currentPack + 1) % count;
        RefreshPackPage();
        break;
    }
    // A click on the splash starts the pack at its first level.
    case kSplash: StartPack(0); break;
    case kUserRight:
        // ShowUserList clamps the offset, so stepping past the end cannot show an empty page.
        m_userOffset += kUserRows;
        ShowUserList();
        break;
    case kUserLeft:
        m_userOffset = std::max(0, m_userOffset - kUserRows);
        ShowUserList();
        break;
    case kUserLevels: BuildUserPage(); break;
    case kUserBack: BuildPackPage(); break;
    case kBack: Leave(); break;
    case kLevel:
        if (auto* level = dynamic_cast<CLevelButton*>(button)) StartPack(level->GetNumber());
        break;
    case kNewLevel: OpenEditor(Norv::CString()); break;
    case kEditLevel:
        // The file is found by the clicked button's handle; a button not in the list opens
        // nothing.
        for (const auto& [handle, file] : m_editFiles)
            if (button && handle == button->GetHandle()) {
                OpenEditor(UserLevelPath(file));
                break;
            }
        break;
    case kUserLevel:
        for (size_t k = 0; k < m_userRows.size(); ++k)
            if (button && m_userRows[k] == button->GetHandle()) {
                StartUserLevel(m_rowFiles[k]);
                break;
            }
        break;
    default: break;
    }
}

void CLevelSelectMode::Leave() {
    CGame* game = GetGame();
    if (!game || m_leaving) return;
    m_leaving = true;
    // With a mode beneath, leaving pops back to it; otherwise the title's main page replaces this
    // screen.
    if (game->GetModeCount() > 1) {
        game->QueuePop();
        return;
    }
    game->SetFullRedraw(true);
    game->RequestTransition(false);
    game->QueueSet(new CTitleMode(kPageMain));
}

bool CLevelSelectMode::QuitRequest() {
    Leave();
    return true;
}

void CLevelSelectMode::StartPack(int levelIndex) {
    if (m_packs.empty()) return;
    m_startedPack = m_packNames[static_cast<size_t>(m_currentPack)];
    // The level is held within the pack's range; an empty m_startedPath marks a pack start for
    // StartGame.
    m_startedLevel = std::clamp(levelIndex, 0, CPack::kMaxLevels - 1);
    m_startedPath = Norv::CString();
    StartGame();
}

Norv::CString CLevelSelectMode::UserLevelPath(const Norv::CString& file) {
    // An empty file name gives the user-levels folder itself, which BuildUserPage lists.
    return GetWriteLocations().userLevels + file.View();
}

void CLevelSelectMode::StartUserLevel(const Norv::CString& file) {
    m_startedPack = Norv::CString();
    m_startedLevel = 0;
    m_startedPath = UserLevelPath(file);
    StartGame();
}

void CLevelSelectMode::OpenEditor(const Norv::CString& file) {
    // The path and m_editorAsked are recorded even when the editor cannot be opened; if MakeScreen
    // gives null, the screen stays and m_leaving stays unset.
    m_editedPath = file;
    m_editorAsked = true;
    CGame* game = GetGame();
    if (!game || m_leaving) return;
    SScreenRequest request;
    request.screen = EScreen::kEditor;
    request.file = file;
    CMode* editor = MakeScreen(request);
    if (!editor) return;
    m_leaving = true;
    game->SetFullRedraw(true);
    game->RequestTransition(false);
    game->QueueSet(editor);
}

void CLevelSelectMode::StartGame() {
    CGame* game = GetGame();
    CGameMode* mode = GetGameModeInstance();
    // Without the shared game mode nothing starts and m_leaving stays unset, so another choice can
    // still be made.
    if (!game || !mode || m_leaving) return;
    m_leaving = true;
    mode->SetKidMode(m_kidMode);
    mode->NewGame();
    if (m_startedPath.IsEmpty()) mode->SetPack(m_startedPack, m_packNames, m_startedLevel);
    else mode->SetUserLevel(m_startedPath);
    game->SetFullRedraw(true);
    game->RequestTransition(false);
    game->QueueSet(mode);
}

// ---------------------------------------------------------------------------- ticking and drawing

bool CLevelSelectMode::StepPointer(int dx, int dy, int& x, int& y) { return m_buttons.StepFrom(dx, dy, x, y); }

// Entities keep updating while leaving, so a drop animation finishes; input is ignored then, and
// false is returned once leaving.
bool CLevelSelectMode::Tick(double time) {
    m_entities.UpdateAll(time);
    CGame* game = GetGame();
    if (!game || m_leaving) return !m_leaving;
    m_buttons.SetPressed(game->GetMouseX(), game->GetMouseY(), game->IsButtonDown(1));
    // A click happens on release of the left button, at the pointer's place then.
    if (game->IsButtonReleased(1)) m_buttons.Click(game->GetMouseX(), game->GetMouseY());
    return !m_leaving;
}

void CLevelSelectMode::Draw(Norv::CImage& image) {
    // Hover is updated before the entities draw, so buttons show it on the same frame.
    if (CGame* game = GetGame()) m_buttons.UpdateHover(game->GetMouseX(), game->GetMouseY());
    if (m_background.HasPixels()) image.CopyToPosition(m_background, 0, 0);
    else image.Clear(Norv::CColour(0, 0, 0));
    CFrameCanvas canvas(image);
    m_entities.DrawAll(canvas);
}

}  // namespace Bounzel
