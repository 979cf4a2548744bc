/*
 * Runs the level editor screen. Start loads the tile palette, the background and the file. Each
 * Tick then reads keys and the mouse, turns a finished drag into one CEditModel step, and reruns
 * CheckLevel once the editing pauses. Draw paints the grid, the optional tool panel and the status
 * line. Typed text stays in m_fieldText until CommitField turns it into a property step. Test play
 * pushes the game mode with the written bytes. Its callback only records the result;
 * TakeTrialResult later replays a win through CVerifier to make a proof, and m_leaveArmed makes
 * unsaved-change warnings need a second press.
 */
#include "editor/editor_mode.h"

#include <algorithm>
#include <cstring>

#include "app/game.h"
#include "app/locations.h"
#include "app/screens.h"
#include "editor/level_files.h"
#include "foundation/drive.h"
#include "foundation/output_stream.h"
#include "gamemode/game_resources.h"
#include "gamemode/verifier.h"
#include "platform/host_folders.h"
#include "puzzle/cell_controller.h"
#include "puzzle/level_background.h"
#include "scene/graphics_adapters.h"
#include "scene/sprite_folders.h"
#include "ui/pointer.h"

namespace Bounzel {

namespace {

constexpr const char* kBackground = "/gamemode/background1.png";
constexpr const char* kDirectionNames[4] = {"up", "right", "down", "left"};
// Indexed by EField. The first three fields map through kFieldProperty to document properties. The
// file name is not a property: it is only cleaned on commit and used by Save.
constexpr const char* kFieldNames[CEditorMode::kFieldCount] = {"Title", "Author", "Scroll text", "File name"};
constexpr const char* kFieldProperty[3] = {CLevelDocument::kTitle, CLevelDocument::kAuthor,
                                            CLevelDocument::kScrollText};
constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyReturn = 13, kKeyEscape = 27, kKeyDelete = 127;
constexpr int kKeyEnter = 271, kKeyRightShift = 303, kKeyLeftShift = 304, kKeyRightCtrl = 305, kKeyLeftCtrl = 306;
// The cap counts bytes; TypeKey adds one ASCII byte per key.
constexpr size_t kMaxFieldBytes = 400;
// How long SetMessage's text takes precedence on the status line.
constexpr double kMessageSeconds = 5.0;

constexpr uint32_t Opaque(uint32_t colour) { return colour | 0xFF000000u; }

// Clips the rectangle to the image and draws only on 4-byte pixels. Below alpha 255 each channel
// is blended with integer maths: a channel of 0 under colour 255 at alpha 170 becomes (0*85 +
// 255*170)/255 = 170. The result is always opaque.
void FillRect(Norv::CImage& image, int x, int y, int w, int h, uint32_t colour, int alpha = 255) {
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(image.GetWidth(), x + w), bottom = std::min(image.GetHeight(), y + h);
    if (image.GetBytesPerPixel() != 4) return;
    for (int py = top; py < bottom; ++py) {
        auto* row = reinterpret_cast<uint32_t*>(image.GetRow(py));
        for (int px = left; px < right; ++px) {
            if (alpha >= 255) {
                row[px] = Opaque(colour);
                continue;
            }
            const uint32_t d = row[px];
            auto mix = [&](int shift) {
                const int a = static_cast<int>((d >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
                return static_cast<uint32_t>((a * (255 - alpha) + b * alpha) / 255) << shift;
            };
            row[px] = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    }
}

// Four strips drawn inside the rectangle, each thickness pixels wide; corners are painted twice,
// which an opaque fill does not show.
void FrameRect(Norv::CImage& image, int x, int y, int w, int h, uint32_t colour, int thickness = 1) {
    FillRect(image, x, y, w, thickness, colour);
    FillRect(image, x, y + h - thickness, w, thickness, colour);
    FillRect(image, x, y, thickness, h, colour);
    FillRect(image, x + w - thickness, y, thickness, h, colour);
}

// The character a key makes on a plain US keyboard, or 0.
char CharacterOf(int symbol, bool shift) {
    // Letters upper-case under shift.
    if (symbol >= 'a' && symbol <= 'z') return static_cast<char>(shift ? symbol - 'a' + 'A' : symbol);
    // Without shift, any printable symbol stands for itself.
    if (!shift && symbol >= 32 && symbol < 127) return static_cast<char>(symbol);
    static const char* const kPlain = "1234567890-=[];',./`\\";
    static const char* const kShifted = "!@#$%^&*()_+{}:\"<>?~|";
    // With shift, a symbol's position in kPlain picks the character at the same position in
    // kShifted, e.g. '1' gives '!' and '/' gives '?'; a shifted symbol not in kPlain, other than
    // space, gives 0.
    if (const char* at = symbol > 0 && symbol < 127 ? std::strchr(kPlain, symbol) : nullptr)
        return kShifted[at - kPlain];
    if (symbol == ' ') return ' ';
    return 0;
}

// Removes the last character (all the bytes of a multi-byte one).
void EraseLastCharacter(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    // The loop pops UTF-8 continuation bytes (10xxxxxx); this pops the lead byte, or a single
    // ASCII byte.
    if (!text.empty()) text.pop_back();
}

// Problems at a cell (x >= 0) are only counted, since DrawGrid frames them; the others are joined
// with "; ". Two cell problems and one whole-level text T give "T; 2 cells framed red".
std::string ProblemSummary(const SLevelCheck& check) {
    std::string whole;
    int cells = 0;
    for (const auto& p : check.problems) {
        if (p.x >= 0) {
            ++cells;
            continue;
        }
        if (!whole.empty()) whole += "; ";
        whole += p.text;
    }
    if (cells) {
        if (!whole.empty()) whole += "; ";
        whole += std::to_string(cells) + (cells == 1 ? " cell" : " cells") + " framed red";
    }
    return whole;
}

}  // namespace

CEditorMode::CEditorMode(const Norv::CString& path) : m_path(path), m_pointer(MakePointerSprite()) {}

CEditorMode::~CEditorMode() = default;

// ---------------------------------------------------------------------------- starting

void CEditorMode::Start() {
    // A second Start, when the screen is shown again, keeps the loaded level and only takes a
    // waiting test-play result.
    if (m_started) {
        TakeTrialResult();
        return;
    }
    m_started = true;
    // Resources come first: LoadFile passes the tile sprites to Read, and the palette is filtered
    // against them.
    LoadResources();
    LoadBackground();
    LoadFile(m_path);
    // Taken before the first Tick, so clicks and keys from the previous screen do not count here.
    SyncInput();
    if (CGame* game = GetGame()) game->RequestMusicStop(true);
    BuildPanel();
}

void CEditorMode::SyncInput() {
    // Clicks and keys that went to another screen are not the editor's.
    CGame* game = GetGame();
    if (!game) return;
    const CInputState& in = game->GetInput();
    // HandleMouse compares against these counts to see new presses.
    m_leftDowns = in.GetButtonDownCount(1);
    m_leftUps = in.GetButtonUpCount(1);
    m_rightDowns = in.GetButtonDownCount(3);
    game->GetKeyPresses().clear();
}

void CEditorMode::LoadResources() {
    CGame* game = GetGame();
    // Loaded once and shared with CheckLevel and CVerifier; without a game the object exists but
    // nothing is loaded into it.
    if (!m_resources) {
        m_resources = std::make_shared<CGameResources>();
        if (game) m_resources->Load(game->GetAssetsDrive(), CGameResources::kWithPixels, false);
    }
    if (m_palette.empty() && game) {
        Norv::CArray<Norv::CString> folders;
        ListSpriteFolders(game->GetAssetsDrive(), CGameResources::kTileFolder, folders);
        for (const auto& folder : folders) m_palette.push_back(SpriteNameOf(folder).ToStdString());
    }
    // The ball is a tool of its own: a "ball" token is never a tile.
    const ISpriteCollection& tiles = m_resources->GetTileSprites();
    // Runs on every call: a "ball" folder and any name without a tile sprite leave the palette,
    // which also makes the Find in typeOf below non-null.
    m_palette.erase(std::remove_if(m_palette.begin(), m_palette.end(),
                                   [&tiles](const std::string& name) {
                                       return Norv::CString(name).EqualsNoCase("ball") || !tiles.Find(name);
                                   }),
                    m_palette.end());
    // Grouped by what the tiles do, then by name, so blocks sit together, then mirrors...
    auto typeOf = [&tiles](const std::string& name) {
        return ControllerFromKeyword(tiles.Find(name)->GetConfig().GetString("game.controller", "block").View());
    };
    // Stable sort on the controller value, then natural name order, so "wall2" comes before
    // "wall10".
    std::stable_sort(m_palette.begin(), m_palette.end(), [&](const std::string& a, const std::string& b) {
        const int ta = typeOf(a), tb = typeOf(b);
        return ta != tb ? ta < tb : Norv::CompareNatural(a, b) < 0;
    });
    if (m_palette.empty()) Norv::LogLine("Editor: there are no tiles to paint with");
}

// Expands the palette-indexed background into a BGRA image; an invalid file leaves m_background
// empty and DrawGrid clears to black.
void CEditorMode::LoadBackground() {
    CGame* game = GetGame();
    if (!game) return;
    SLevelBackground background;
    auto file = game->GetAssetsDrive().OpenFile(kBackground, Norv::kModeRead);
    LoadLevelBackground(*file, background);
    if (!background.IsValid()) return;
    m_background.Create(SLevelBackground::kWidth, SLevelBackground::kHeight, Norv::BGRA_8888);
    for (int y = 0; y < SLevelBackground::kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(m_background.GetRow(y));
        for (int x = 0; x < SLevelBackground::kWidth; ++x)
            row[x] = background.palette[background.pixels[static_cast<size_t>(y * SLevelBackground::kWidth + x)]];
    }
}

// An empty path starts an empty level. Otherwise the level's name comes from the last path part,
// cleaned as a save would clean it.
void CEditorMode::LoadFile(const Norv::CString& path) {
    CLevelDocument document;
    m_loadProblems.clear();
    m_proofLevel.clear();
    if (!path.IsEmpty()) {
        std::string name = path.ToStdString();
        const size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        SetName(CleanLevelName(name).name);
        Norv::CString bytes;
        // Files longer than CLevel::kMaxFileBytes are not taken.
        if (ReadHostFile(path.ToStdString(), bytes, CLevel::kMaxFileBytes)) {
            // Read keeps what it can and lists problems, with a cell where one applies.
            document.Read(bytes.View(), m_resources ? &m_resources->GetTileSprites() : nullptr, m_loadProblems);
            // A proof that still holds comes along, so saving again keeps the level proven.
            SDemoArchive proof;
            auto proofFile = std::make_unique<Norv::CDiskFile>(ProofPathOf(path.View()), Norv::kModeRead);
            // A proof is taken only when its level bytes equal the file's bytes exactly.
            if (proofFile->IsOpen() && ReadDemoArchive(std::move(proofFile), proof) &&
                proof.level.View() == bytes.View()) {
                m_proofLevel = bytes.ToStdString();
                m_proofDemo = proof.demo;
            }
        } else if (HostPathInfo(path.ToStdString()).kind != EHostPathKind::kMissing) {
            m_loadProblems.push_back({-1, -1, "'" + path.ToStdString() + "' cannot be read; the level starts empty"});
        }
        for (const auto& p : m_loadProblems)
            Norv::LogLine(Norv::CString::Formatted("Editor: %s: %s%s", path.c_str(),
                                                   p.x >= 0 ? Norv::CString::Formatted("row %d, column %d: ", p.y, p.x).c_str() : "",
                                                   p.text.c_str()));
    }
    // Load starts a fresh history and marks the state saved, so a loaded file counts as
    // unmodified.
    m_model.Load(std::move(document));
    for (int f = 0; f < 3; ++f) m_fieldText[f] = m_model.GetDocument().GetProperty(kFieldProperty[f]);
    if (!m_loadProblems.empty())
        SetMessage("The file has " + std::to_string(m_loadProblems.size()) +
                   (m_loadProblems.size() == 1 ? " problem: " : " problems; the first: ") + m_loadProblems[0].text);
    // State ids start at 1, so setting m_checkedState to 0 makes the next Tick rerun the check
    // once kCheckDelay has passed.
    Changed();
    m_checkedState = 0;
}

// ---------------------------------------------------------------------------- the brush

void CEditorMode::SelectTile(const std::string& name) {
    // An unknown name leaves the tool and tile as they were.
    const auto found = std::find(m_palette.begin(), m_palette.end(), name);
    if (found == m_palette.end()) return;
    m_tile = static_cast<size_t>(found - m_palette.begin());
    m_tool = kToolTile;
}

void CEditorMode::SelectBall(int direction, int speed, bool suspended) {
    m_tool = kToolBall;
    m_ballDirection = TurnDirection(direction, 0);
    m_ballSpeed = speed;
    m_ballSuspended = suspended;
}

// A tile index past the palette gives a blank cell, the same as the eraser.
SEditorCell CEditorMode::GetBrush() const {
    switch (m_tool) {
    case kToolBall: return SEditorCell::Ball(m_ballDirection, m_ballSpeed, m_ballSuspended);
    case kToolTile:
        if (m_tile < m_palette.size()) return SEditorCell::Tile(m_palette[m_tile]);
        return SEditorCell::Blank();
    case kToolErase:
    default: return SEditorCell::Blank();
    }
}

void CEditorMode::PaintDrag(CCoord from, CCoord to) {
    // The whole shape becomes one step; Changed runs only when a step was made.
    if (m_model.Paint(CEditModel::ShapeCells(m_shape, from, to), GetBrush())) Changed();
}

// Right-click copies the cell under the pointer into the brush, ball settings included.
void CEditorMode::Pick(CCoord cell) {
    const SEditorCell& picked = m_model.GetDocument().At(cell);
    switch (picked.kind) {
    case SEditorCell::kBall: SelectBall(picked.direction, picked.speed, picked.suspended); break;
    case SEditorCell::kTile:
        SelectTile(picked.tile);
        break;
    default: SelectEraser(); break;
    }
    BuildPanel();
}

// Any change disarms the leave warning. Fields other than the focused one are refreshed from the
// document, so an undo shows its titles without overwriting text being typed.
void CEditorMode::Changed() {
    m_changedState = m_model.GetStateId();
    m_changedAt = m_now;
    m_leaveArmed = false;
    for (int f = 0; f < 3; ++f)
        if (m_focus != f) m_fieldText[f] = m_model.GetDocument().GetProperty(kFieldProperty[f]);
}

// Logged, then shown for kMessageSeconds from the current tick.
void CEditorMode::SetMessage(std::string text) {
    Norv::LogLine(Norv::CString("Editor: ") + text);
    m_message = std::move(text);
    m_messageAt = m_now;
}

// ---------------------------------------------------------------------------- the check

void CEditorMode::RunCheck() {
    // Checks the bytes as they would be written. The stored state id lets DrawGrid and DrawStatus
    // show results only while they still match.
    if (!m_resources) return;
    const std::string bytes = m_model.GetDocument().Write();
    m_check = CheckLevel(m_resources, Norv::CString(LevelFileName()), Norv::CString(bytes), false, kCheckTicks);
    m_checkedState = m_model.GetStateId();
}

// ---------------------------------------------------------------------------- saving and proofs

std::string CEditorMode::LevelFileName() const {
    const std::string name = GetName().empty() ? std::string("untitled") : GetName();
    return name + ".bzlevel";
}

bool CEditorMode::IsProofCurrent() const {
    // Current only while the proven bytes equal what the document writes now.
    return !m_proofLevel.empty() && m_proofLevel == m_model.GetDocument().Write();
}

bool CEditorMode::Save() {
    // The name is cleaned (and any change to it reported) by the save itself.
    if (m_focus == kFieldName) m_focus = kNoField;
    // Commits any other focused field, so its text is in the document before it is written.
    CommitField();
    const SLevelName name = CleanLevelName(m_fieldText[kFieldName]);
    // A refused name opens the panel with the name field focused, so it can be corrected.
    if (name.Refused()) {
        SetMessage(name.message);
        m_panelOpen = true;
        FocusField(kFieldName);
        return false;
    }
    m_fieldText[kFieldName] = name.name;
    // "user levels/" beside the game, or in an installed game's data folder, made with any
    // folder above it that a fresh system lacks.
    std::string folder = GetWriteLocations().userLevels.ToStdString();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // An absolute folder is made from the root drive "/", a relative one from "".
    Norv::CDiskDrive(folder[0] == '/' ? "/" : "").MakeDir(Norv::CString(folder));
    const std::string path = LevelPathFor(folder, name.name);
    const std::string bytes = m_model.GetDocument().Write();
    std::string error;
    // On failure the model stays modified and no path is recorded.
    if (!SaveFileAtomically(path, bytes, error)) {
        SetMessage("Not saved: " + error);
        return false;
    }
    // WriteProofIfCurrent needs both the saved state and m_savedPath set.
    m_model.MarkSaved();
    m_savedPath = path;
    m_path = Norv::CString(path);
    std::string text = "Saved as \"" + name.name + "\"";
    if (!name.message.empty()) text = name.message + ". " + text;
    // A proof held in memory is written beside the file; otherwise a proof already on disk may
    // still match the saved bytes.
    if (IsProofCurrent()) {
        WriteProofIfCurrent();
        text += ", proven";
    } else {
        text += HasCurrentProof(m_path) ? ", proven" : ", not proven yet: win it in test play (F9)";
    }
    SetMessage(text);
    return true;
}

void CEditorMode::WriteProofIfCurrent() {
    // Only onto the file as saved: a proof of bytes the file does not hold would mean nothing.
    if (m_savedPath.empty() || m_model.IsModified() || !IsProofCurrent()) return;
    std::string error;
    const std::string proofPath = ProofPathOf(m_savedPath).ToStdString();
    if (!SaveFileAtomically(proofPath, MakeProofBytes(m_proofLevel, m_proofDemo), error))
        SetMessage("The proof was not saved: " + error);
}

// ---------------------------------------------------------------------------- test play

void CEditorMode::StartTrial() {
    // A typed title or author goes into the bytes played.
    CommitField();
    CGame* game = GetGame();
    CGameMode* mode = GetGameModeInstance();
    if (!game || !mode || m_leaving) {
        SetMessage("There is no game to test the level in");
        return;
    }
    const std::string bytes = m_model.GetDocument().Write();
    mode->SetKidMode(false);
    mode->NewGame();
    mode->SetUserLevelFromMemory(Norv::CString(LevelFileName()), Norv::CString(bytes));
    // The lambda copies bytes, so the result is tied to exactly the level played; it only records,
    // and TakeTrialResult acts once the editor runs again.
    mode->SetTrial([this, bytes](CGameMode::ETrialEnd how, const CDemo& attempt) { TrialEnded(how, bytes, attempt); });
    // A button held when play starts must not paint on return.
    m_dragging = false;
    game->SetFullRedraw(true);
    game->RequestTransition(false);
    game->QueuePush(mode);
}

void CEditorMode::TrialEnded(CGameMode::ETrialEnd how, const std::string& levelBytes, const CDemo& attempt) {
    m_trialPending = true;
    m_trialHow = how;
    m_trialLevel = levelBytes;
    m_trialDemo = attempt;
}

// Escape presses and clicks from test play are dropped before the result is taken.
void CEditorMode::Resume() {
    ForgetEscapePresses();
    SyncInput();
    if (CGame* game = GetGame()) game->RequestTransition(false);
    TakeTrialResult();
}

void CEditorMode::TakeTrialResult() {
    if (!m_trialPending) return;
    m_trialPending = false;
    switch (m_trialHow) {
    case CGameMode::kTrialWon: {
        // The attempt is played again as the verifier plays it; only a replay that wins
        // is a proof anyone else can check.
        CVerifier verifier(m_resources);
        const SVerifyResult replay =
            verifier.Verify(Norv::CString(LevelFileName()), Norv::CString(m_trialLevel), m_trialDemo, false);
        if (replay.outcome != SVerifyResult::kComplete) {
            SetMessage("Won, but the replay of the attempt did not win; no proof this time");
            return;
        }
        // The proof is kept in memory even for an unsaved level; the next Save writes it while
        // IsProofCurrent holds.
        m_proofLevel = m_trialLevel;
        m_proofDemo = m_trialDemo;
        if (!m_savedPath.empty() && !m_model.IsModified()) {
            WriteProofIfCurrent();
            SetMessage("Won! The level is proven and its proof saved beside it");
        } else {
            SetMessage("Won! Save the level (Ctrl+S) to keep the proof with it");
        }
        break;
    }
    case CGameMode::kTrialLost:
        // The attempt's count is divided by 100 to give whole seconds, e.g. 1250 gives "12 s".
        SetMessage("Life lost after " + std::to_string(m_trialDemo.GetCount() / 100) +
                   " s: no proof. Change the level and try again (F9)");
        break;
    case CGameMode::kTrialLeft:
    default: SetMessage("Test play left"); break;
    }
}

// ---------------------------------------------------------------------------- leaving

void CEditorMode::Leave() {
    CGame* game = GetGame();
    // m_leaving stops a second request; with no next screen the game quits.
    if (!game || m_leaving) return;
    m_leaving = true;
    SScreenRequest request;
    request.screen = EScreen::kLevelSelect;
    request.userLevels = true;
    CMode* next = MakeScreen(request);
    game->SetFullRedraw(true);
    game->RequestTransition(false);
    if (next) game->QueueSet(next);
    else game->Quit(0);
}

bool CEditorMode::QuitRequest() {
    // Each Escape peels off one layer, in this order: a focused field, a drag, the open panel, the
    // unsaved-change warning, then leaving.
    if (m_focus != kNoField) {
        CommitField();
        return true;
    }
    if (m_dragging) {
        m_dragging = false;
        return true;
    }
    if (m_panelOpen) {
        m_panelOpen = false;
        return true;
    }
    if (m_model.IsModified() && !m_leaveArmed) {
        m_leaveArmed = true;
        SetMessage("The level has unsaved changes: Escape again leaves without saving, Ctrl+S saves");
        return true;
    }
    Leave();
    return true;
}

void CEditorMode::NewLevel() {
    if (m_model.IsModified() && !m_leaveArmed) {
        m_leaveArmed = true;
        SetMessage("The level has unsaved changes: New again starts an empty level anyway");
        return;
    }
    // Clearing both paths keeps a proof from being written beside the old file.
    m_path = Norv::CString();
    m_savedPath.clear();
    SetName(std::string());
    LoadFile(Norv::CString());
    SetMessage("A new, empty level");
    BuildPanel();
}

// ---------------------------------------------------------------------------- the panel

void CEditorMode::BuildPanel() {
    // Rebuilt after each state change, with positions from PanelTop. Tiles are 22 wide at a 24
    // pitch from x 8 and wrap when x + 22 passes 632, so x 608 is the last in a row: 26 tiles per
    // row.
    m_widgets.clear();
    const int top = PanelTop();
    int x = 8, y = top + 6;
    for (size_t i = 0; i < m_palette.size(); ++i) {
        if (x + 22 > 632) {
            x = 8;
            y += 24;
        }
        // The id kWidgetTile + index lets OnWidget map a click back to the palette.
        m_widgets.push_back({x, y, 22, 22, kWidgetTile + static_cast<int>(i), m_palette[i],
                             m_tool == kToolTile && m_tile == i});
        x += 24;
    }
    y += 30;
    x = 8;
    // Lays widgets left to right with 4-pixel gaps on the current row.
    auto add = [&](int w, int id, std::string text, bool on = false) {
        m_widgets.push_back({x, y, w, 20, id, std::move(text), on});
        x += w + 4;
    };
    add(22, kWidgetBall, "ball", m_tool == kToolBall);
    add(70, kWidgetDirection, std::string("going ") + kDirectionNames[m_ballDirection & 3]);
    add(22, kWidgetSlower, "-");
    add(60, -1, "speed " + std::to_string(m_ballSpeed));
    add(22, kWidgetFaster, "+");
    add(86, kWidgetSuspended, m_ballSuspended ? "suspended" : "moving", m_ballSuspended);
    x += 10;
    add(54, kWidgetErase, "eraser", m_tool == kToolErase);
    x += 10;
    add(44, kWidgetLine, "line", m_shape == CEditModel::kLine);
    add(40, kWidgetBox, "box", m_shape == CEditModel::kBox);
    add(40, kWidgetFill, "fill", m_shape == CEditModel::kFilledBox);
    add(40, kWidgetFlip, m_panelAtTop ? "down" : "up");
    for (int f = 0; f < kFieldCount; ++f) {
        y += 24;
        // Fields start at x 96; DrawPanel writes each field's name at x 8 to its left.
        m_widgets.push_back({96, y, 536, 20, kWidgetField + f, kFieldNames[f], m_focus == f});
    }
    y += 28;
    x = 8;
    add(96, kWidgetPlay, "Test play F9");
    add(84, kWidgetSave, "Save ^S");
    add(76, kWidgetUndo, "Undo ^Z");
    add(76, kWidgetRedo, "Redo ^Y");
    add(60, kWidgetNew, "New");
    add(60, kWidgetBack, "Back");
}

bool CEditorMode::OverPanel(int x, int y) const {
    (void)x;
    // The panel spans the full width, so only y decides.
    return m_panelOpen && y >= PanelTop() && y < PanelTop() + kPanelHeight;
}

bool CEditorMode::OverStatus(int x, int y) const {
    (void)x;
    (void)y;
    return false;  // the status line shows through to the grid: it never takes a click
}

// The first widget containing the point wins; a closed panel has none.
const CEditorMode::SWidget* CEditorMode::WidgetAt(int x, int y) const {
    if (!m_panelOpen) return nullptr;
    for (const SWidget& w : m_widgets)
        if (x >= w.x && x < w.x + w.w && y >= w.y && y < w.y + w.h) return &w;
    return nullptr;
}

void CEditorMode::OnWidget(int id) {
    // Tile and field ids are ranges and are tested first; the rest are fixed ids.
    if (id >= kWidgetTile && id < kWidgetTile + static_cast<int>(m_palette.size())) {
        m_tile = static_cast<size_t>(id - kWidgetTile);
        m_tool = kToolTile;
    } else if (id >= kWidgetField && id < kWidgetField + static_cast<int>(kFieldCount)) {
        FocusField(static_cast<EField>(id - kWidgetField));
    } else {
        switch (id) {
        case kWidgetBall: m_tool = kToolBall; break;
        case kWidgetDirection:
            // Every ball setting also selects the ball tool; speed stays within
            // kMinSpeed..kMaxSpeed.
            m_ballDirection = TurnDirection(m_ballDirection, 1);
            m_tool = kToolBall;
            break;
        case kWidgetSlower:
            m_ballSpeed = std::max(CLevelDocument::kMinSpeed, m_ballSpeed - 1);
            m_tool = kToolBall;
            break;
        case kWidgetFaster:
            m_ballSpeed = std::min(CLevelDocument::kMaxSpeed, m_ballSpeed + 1);
            m_tool = kToolBall;
            break;
        case kWidgetSuspended:
            m_ballSuspended = !m_ballSuspended;
            m_tool = kToolBall;
            break;
        case kWidgetErase: m_tool = kToolErase; break;
        case kWidgetLine: m_shape = CEditModel::kLine; break;
        case kWidgetBox: m_shape = CEditModel::kBox; break;
        case kWidgetFill: m_shape = CEditModel::kFilledBox; break;
        case kWidgetFlip: m_panelAtTop = !m_panelAtTop; break;
        case kWidgetPlay: StartTrial(); break;
        case kWidgetSave: Save(); break;
        case kWidgetUndo:
            if (m_model.Undo()) Changed();
            break;
        case kWidgetRedo:
            if (m_model.Redo()) Changed();
            break;
        case kWidgetNew: NewLevel(); break;
        case kWidgetBack:
            CommitField();
            // Back asks twice over unsaved changes, the same as Escape.
            if (m_model.IsModified() && !m_leaveArmed) {
                m_leaveArmed = true;
                SetMessage("The level has unsaved changes: Back again leaves without saving, Ctrl+S saves");
            } else {
                Leave();
            }
            break;
        default: break;
        }
    }
    // Every widget click sounds, then the panel is rebuilt to show the new state.
    if (CGame* game = GetGame()) game->PlaySound("buttonpress");
    BuildPanel();
}

// ---------------------------------------------------------------------------- typing

void CEditorMode::FocusField(EField field) {
    // The previously focused field is committed first.
    if (m_focus == field) return;
    CommitField();
    m_focus = field;
    BuildPanel();
}

void CEditorMode::CommitField() {
    if (m_focus == kNoField) return;
    const EField field = m_focus;
    // Focus is cleared before committing, so Changed refreshes this field too, from the document's
    // stored value.
    m_focus = kNoField;
    // The three property fields become a step; the name is only cleaned here and takes effect on
    // Save.
    if (field < kFieldName) {
        if (m_model.SetProperty(kFieldProperty[field], m_fieldText[field])) Changed();
    } else {
        const SLevelName name = CleanLevelName(m_fieldText[kFieldName]);
        if (!name.message.empty()) SetMessage(name.message);
        // A refused name keeps its text so it can be corrected.
        if (!name.Refused()) m_fieldText[kFieldName] = name.name;
    }
    BuildPanel();
}

void CEditorMode::TypeKey(int symbol, bool shift) {
    std::string& text = m_fieldText[m_focus];
    // Return, Enter and Tab end the typing.
    if (symbol == kKeyReturn || symbol == kKeyEnter || symbol == kKeyTab) {
        CommitField();
        return;
    }
    if (symbol == kKeyBackspace || symbol == kKeyDelete) {
        EraseLastCharacter(text);
        return;
    }
    const char c = CharacterOf(symbol, shift);
    if (c && text.size() < kMaxFieldBytes) text += c;
}

void CEditorMode::HandleKeys() {
    CGame* game = GetGame();
    if (!game) return;
    // The modifier state is read once per tick and applies to every queued press.
    const bool ctrl = game->IsKeyDown(kKeyLeftCtrl) || game->IsKeyDown(kKeyRightCtrl);
    const bool shift = game->IsKeyDown(kKeyLeftShift) || game->IsKeyDown(kKeyRightShift);
    auto& presses = game->GetKeyPresses();
    while (!presses.empty() && !m_leaving) {
        const int key = presses.front().key;
        presses.pop_front();
        if (key == kKeyEscape) continue;  // Escape is QuitRequest's
        if (key == kKeyF9) {
            StartTrial();
            // The remaining presses are dropped, since the game mode takes over.
            presses.clear();
            return;
        }
        if (ctrl && (key == 'z' || key == 'y' || key == 's')) {
            // These shortcuts work while typing too. Ctrl+Z in a field first commits the typed
            // text as a step and then undoes that very step.
            CommitField();
            if (key == 's') Save();
            else if (key == 'z' ? m_model.Undo() : m_model.Redo()) Changed();
            BuildPanel();
            continue;
        }
        if (m_focus != kNoField) {
            TypeKey(key, shift);
            continue;
        }
        // Tab toggles the panel only when no field has focus.
        if (key == kKeyTab) {
            m_panelOpen = !m_panelOpen;
            // The panel opens on the half of the screen away from the pointer.
            if (m_panelOpen) m_panelAtTop = game->GetMouseY() >= 240;
            BuildPanel();
        }
    }
}

// ---------------------------------------------------------------------------- the pointer

void CEditorMode::HandleMouse() {
    CGame* game = GetGame();
    if (!game) return;
    const CInputState& in = game->GetInput();
    // The pointer is clamped to 640x480. Presses are seen as changes in the button counts since
    // the last tick, so a press and release within one tick still counts.
    const int mx = std::clamp(game->GetMouseX(), 0, 639), my = std::clamp(game->GetMouseY(), 0, 479);
    const CCoord cell(mx / kCellSize, my / kCellSize);
    const bool pressed = in.GetButtonDownCount(1) != m_leftDowns;
    const bool released = in.GetButtonUpCount(1) != m_leftUps;
    const bool picked = in.GetButtonDownCount(3) != m_rightDowns;
    m_leftDowns = in.GetButtonDownCount(1);
    m_leftUps = in.GetButtonUpCount(1);
    m_rightDowns = in.GetButtonDownCount(3);

    if (pressed) {
        // A click on the panel outside a widget does nothing.
        if (const SWidget* widget = WidgetAt(mx, my)) {
            OnWidget(widget->id);
        } else if (!OverPanel(mx, my)) {
            // A click on the grid commits the focused field and starts a drag.
            CommitField();
            m_dragging = true;
            m_dragFrom = m_dragTo = cell;
        }
    }
    if (m_dragging) {
        m_dragTo = cell;
        // The drag also ends when the button is found up without a counted release; the shape is
        // painted once, at the end.
        if (released || !in.IsButtonDown(1)) {
            m_dragging = false;
            PaintDrag(m_dragFrom, m_dragTo);
        }
    }
    // A right-click picks only outside the panel and not during a drag.
    if (picked && !OverPanel(mx, my) && !m_dragging) Pick(cell);
}

// ---------------------------------------------------------------------------- ticking

bool CEditorMode::Tick(double time) {
    m_now = time;
    if (m_leaving) return false;
    HandleKeys();
    // HandleKeys may leave or start test play; after leaving, the mouse is not read.
    if (m_leaving || !GetGame()) return !m_leaving;
    HandleMouse();
    // The check waits for a pause in the editing, so painting a wall stays smooth.
    if (m_checkedState != m_model.GetStateId() && m_now - m_changedAt >= kCheckDelay && !m_dragging) RunCheck();
    return !m_leaving;
}

// ---------------------------------------------------------------------------- drawing

void CEditorMode::DrawBall(Norv::CImage& image, int x, int y, const SEditorCell& ball, int alpha) {
    // x and y are the cell's top-left corner.
    CFrameCanvas canvas(image);
    ISprite* sprite = m_resources ? m_resources->GetTileSprites().Find("ball") : nullptr;
    if (sprite) {
        CSpriteView view(sprite);
        if (alpha < 255) {
            view.alpha = alpha;
            view.mode = kBlendAlpha;
        }
        // Ball sprites are centred on where the ball is, as the game draws them.
        canvas.DrawSprite(view, x + kCellSize / 2, y + kCellSize / 2, 0.0);
    } else {
        FillRect(image, x + 5, y + 5, 10, 10, kWhite, alpha);
    }
    // Where it goes: a bar on the side it leaves by; yellow while it waits (suspended).
    const uint32_t colour = ball.suspended ? kYellow : kGreen;
    // Directions follow kDirectionNames: up, right, down, left; the default is left.
    switch (ball.direction & 3) {
    case kUp: FillRect(image, x + 6, y, 8, 3, colour, alpha); break;
    case kRight: FillRect(image, x + 17, y + 6, 3, 8, colour, alpha); break;
    case kDown: FillRect(image, x + 6, y + 17, 8, 3, colour, alpha); break;
    default: FillRect(image, x, y + 6, 3, 8, colour, alpha); break;
    }
    if (const IFont* font = m_fonts.Get(CGame::kFontSmall)) {
        const std::string speed = std::to_string(ball.speed);
        canvas.DrawText(*font, speed, x + 7, y + 15, kBlack, 255, kBlendNormal);
    }
}

void CEditorMode::DrawGrid(Norv::CImage& image, double now) {
    if (m_background.HasPixels()) image.CopyToPosition(m_background, 0, 0);
    else image.Clear(Norv::CColour(0, 0, 0));
    CFrameCanvas canvas(image);
    const CLevelDocument& doc = m_model.GetDocument();
    // Cells of the drag in progress show the brush instead of the document: tiles and balls at
    // alpha 170, a blank brush as a darkened cell.
    std::vector<bool> preview(kCellCount, false);
    if (m_dragging)
        for (const CCoord& c : CEditModel::ShapeCells(m_shape, m_dragFrom, m_dragTo))
            if (CLevelDocument::Inside(c.x, c.y)) preview[static_cast<size_t>(c.y * kGridWidth + c.x)] = true;
    const SEditorCell brush = GetBrush();
    const ISpriteCollection* tiles = m_resources ? &m_resources->GetTileSprites() : nullptr;
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            const bool previewed = preview[static_cast<size_t>(y * kGridWidth + x)];
            const SEditorCell& cell = previewed ? brush : doc.At(x, y);
            const int px = x * kCellSize, py = y * kCellSize;
            if (cell.kind == SEditorCell::kTile && tiles) {
                CSpriteView view(tiles->Find(cell.tile));
                if (previewed) {
                    view.alpha = 170;
                    view.mode = kBlendAlpha;
                }
                canvas.DrawSprite(view, px, py, now);
            } else if (cell.IsBall()) {
                DrawBall(image, px, py, cell, previewed ? 170 : 255);
            } else if (previewed) {
                FillRect(image, px, py, kCellSize, kCellSize, kBlack, 120);
            }
        }
    // What the check found at its cells.
    if (m_checkedState == m_model.GetStateId())
        for (const auto& p : m_check.problems)
            if (p.x >= 0 && p.y >= 0) FrameRect(image, p.x * kCellSize, p.y * kCellSize, kCellSize, kCellSize, kRed, 2);
    // Yellow frames only while the undo stack is empty, so they come back when everything is
    // undone.
    for (const auto& p : m_loadProblems)
        if (p.x >= 0 && p.y >= 0 && m_model.GetUndoCount() == 0)
            FrameRect(image, p.x * kCellSize, p.y * kCellSize, kCellSize, kCellSize, kYellow, 2);
    // The cell under the pointer.
    if (CGame* game = GetGame()) {
        const int mx = game->GetMouseX(), my = game->GetMouseY();
        if (!OverPanel(mx, my) && mx >= 0 && my >= 0 && mx < 640 && my < 480)
            FrameRect(image, mx / kCellSize * kCellSize, my / kCellSize * kCellSize, kCellSize, kCellSize, kWhite);
    }
}

void CEditorMode::DrawPanel(Norv::CImage& image, double now) {
    const int top = PanelTop();
    // The panel is translucent, with a 2-pixel line on its edge facing the grid.
    FillRect(image, 0, top, 640, kPanelHeight, PackColour(10, 16, 40), 215);
    FillRect(image, 0, m_panelAtTop ? top + kPanelHeight - 2 : top, 640, 2, PackColour(90, 140, 255));
    CFrameCanvas canvas(image);
    const IFont* font = m_fonts.Get(CGame::kFontSmall);
    const ISpriteCollection* tiles = m_resources ? &m_resources->GetTileSprites() : nullptr;
    int mx = -1, my = -1;
    if (CGame* game = GetGame()) {
        mx = game->GetMouseX();
        my = game->GetMouseY();
    }
    const SWidget* hover = WidgetAt(mx, my);
    for (const SWidget& w : m_widgets) {
        // Tile ids run from kWidgetTile up to kWidgetBall.
        const bool isTile = w.id >= kWidgetTile && w.id < kWidgetBall;
        if (isTile && tiles) {
            CSpriteView view(tiles->Find(w.text));
            canvas.DrawSprite(view, w.x + 1, w.y + 1, now);
            if (w.on) FrameRect(image, w.x - 1, w.y - 1, w.w + 2, w.h + 2, kYellow, 2);
            continue;
        }
        if (w.id == kWidgetBall) {
            DrawBall(image, w.x + 1, w.y, SEditorCell::Ball(m_ballDirection, m_ballSpeed, m_ballSuspended), 255);
            if (w.on) FrameRect(image, w.x - 1, w.y - 1, w.w + 2, w.h + 2, kYellow, 2);
            continue;
        }
        const bool field = w.id >= kWidgetField && w.id < kWidgetField + static_cast<int>(kFieldCount);
        FillRect(image, w.x, w.y, w.w, w.h, field ? PackColour(0, 0, 0) : PackColour(30, 50, 100), 200);
        FrameRect(image, w.x, w.y, w.w, w.h,
                  w.on ? kYellow : (&w == hover ? kWhite : PackColour(90, 140, 255)));
        if (!font) continue;
        if (field) {
            const int f = w.id - kWidgetField;
            canvas.DrawText(*font, w.text, 8, w.y + 15, kWhite, 255, kBlendNormal);
            std::string shown = m_fieldText[f];
            // The cursor blinks: shown for half a second, hidden for the next.
            if (m_focus == f && static_cast<int>(now * 2) % 2 == 0) shown += "_";
            // The end of a long text shows, as it is typed.
            while (!shown.empty() && font->GetTextWidth(shown) > w.w - 10) shown.erase(0, 1);
            canvas.DrawText(*font, shown, w.x + 5, w.y + 15, m_focus == f ? kYellow : kGreen, 255, kBlendNormal);
        } else {
            const int tw = font->GetTextWidth(w.text);
            canvas.DrawText(*font, w.text, w.x + (w.w - tw) / 2, w.y + 15, w.on ? kYellow : kGreen, 255,
                            kBlendNormal);
        }
    }
    // The name of the tile under the pointer.
    if (hover && font && hover->id >= kWidgetTile && hover->id < kWidgetBall) {
        // The tooltip gives the tile's name and controller, clamped inside the screen, below the
        // tile when the panel is at the top and above it otherwise.
        const Norv::CConfig& config = tiles->Find(hover->text)->GetConfig();
        const std::string text = hover->text + " (" + config.GetString("game.controller", "block").ToStdString() + ")";
        const int tw = font->GetTextWidth(text);
        const int tx = std::clamp(hover->x, 4, 636 - tw - 8);
        const int ty = m_panelAtTop ? hover->y + 26 : hover->y - 20;
        FillRect(image, tx, ty, tw + 8, 18, kBlack, 220);
        FrameRect(image, tx, ty, tw + 8, 18, kYellow);
        canvas.DrawText(*font, text, tx + 4, ty + 14, kYellow, 255, kBlendNormal);
    }
}

void CEditorMode::DrawStatus(Norv::CImage& image) {
    const IFont* font = m_fonts.Get(CGame::kFontSmall);
    if (!font) return;
    CGame* game = GetGame();
    const int my = game ? game->GetMouseY() : 0;
    // Away from the pointer, and away from the panel.
    const bool atTop = m_panelOpen ? !m_panelAtTop : my >= 240;
    // The line is 18 pixels tall, at the top or the bottom.
    const int y = atTop ? 0 : 480 - 18;
    std::string text;
    uint32_t colour = kWhite;
    // In order: a fresh message, then the file's problems, then the keys, the name and the check.
    if (!m_message.empty() && m_now - m_messageAt < kMessageSeconds) {
        text = m_message;
        colour = kYellow;
    } else if (!m_loadProblems.empty() && m_model.GetUndoCount() == 0) {
        // Until the first change, the problems of the file as read take turns here, each
        // for three seconds; their cells are framed yellow.
        const size_t count = m_loadProblems.size();
        // With 3 problems at m_now 7.5, 7.5 / 3 gives 2, so "File problem 3/3" is shown.
        const size_t shown = static_cast<size_t>(m_now / 3.0) % count;
        const auto& p = m_loadProblems[shown];
        text = "File problem " + std::to_string(shown + 1) + "/" + std::to_string(count) + ": " +
               (p.x >= 0 ? "row " + std::to_string(p.y) + ", column " + std::to_string(p.x) + ": " : std::string()) +
               p.text;
        colour = kYellow;
    } else {
        // The keys first: a long list of problems must not push them off the line.
        text = m_panelOpen ? std::string() : std::string("Tab: tools  F9: play  ^S: save  |  ");
        text += (GetName().empty() ? std::string("untitled") : GetName()) + (m_model.IsModified() ? "*" : "");
        text += IsProofCurrent() ? "  proven" : "  not proven";
        if (m_checkedState == m_model.GetStateId()) {
            const std::string problems = ProblemSummary(m_check);
            text += problems.empty() ? "  no problems" : "  " + problems;
            if (!problems.empty()) colour = PackColour(255, 140, 120);
        } else {
            text += "  checking...";
        }
    }
    while (!text.empty() && font->GetTextWidth(text) > 628) text.pop_back();
    // The text is cut from its end to fit 628 pixels before this backing is drawn.
    FillRect(image, 0, y, 640, 18, kBlack, 170);
    CFrameCanvas canvas(image);
    canvas.DrawText(*font, text, 6, y + 14, colour, 255, kBlendNormal);
}

void CEditorMode::Draw(Norv::CImage& image) {
    // Drawn in layers: grid, panel over it, status line over both, pointer last.
    const double now = m_now;
    DrawGrid(image, now);
    if (m_panelOpen) DrawPanel(image, now);
    DrawStatus(image);
    if (CGame* game = GetGame()) {
        CFrameCanvas canvas(image);
        CSpriteView pointer(m_pointer.get());
        canvas.DrawSprite(pointer, game->GetMouseX(), game->GetMouseY(), now);
    }
}

}  // namespace Bounzel
