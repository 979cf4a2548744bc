/*
 * Runs the game's application layer: the stack of modes (screens), input, data drives, fonts, high
 * scores, pause and the main loop. Run repeats one pass: PollEvents turns keys, gamepad and mouse
 * events into input state and synthetic key or button events, the top mode draws a frame into a
 * locked display picture (inline or on the render worker), and then the work deferred during the
 * frame is done in a fixed order: requests, pending transition, queued mode changes, display
 * change, frame-cap wait. While m_inFrame is set, anything that touches the display or the stack
 * is held back as a request or a queued instruction and carried out after the frame. One CGame is
 * reachable through GetGame while it lives.
 */
#include "app/game.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <ctime>

#include "app/display_port.h"
#include "app/game_clock.h"
#include "app/locations.h"
#include "app/screens.h"
#include "app/settings.h"
#include "blitter/renderer.h"
#include "graphics/render_thread.h"
#include "graphics/screen_transition.h"
#include "foundation/archive_drive.h"
#include "foundation/progress_line.h"
#include "foundation/output_stream.h"
#include "platform/host_clock.h"
#include "platform/host_folders.h"
#include "platform/host_signals.h"
#include "sound/soundtrack_manager.h"
#include "timing/time_line.h"

namespace Bounzel {

namespace {

// Set by the constructor; the destructor clears it only if it still points at the instance being
// destroyed.
CGame* g_game = nullptr;

constexpr int kKeyEscape = 27;
constexpr int kKeyP = 112;
constexpr int kKeyF5 = 286;

// A held step key first waits, then repeats at this pace (seconds).
constexpr double kStepRepeatDelay = 0.35;
constexpr double kStepRepeatInterval = 0.07;
// How far the stick must lean to count as a direction, and how far back it must come
// to let go of it (so a stick resting near the threshold does not flicker).
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 8000;
// The gamepad's directions as bits, as SDL's hat reports them.
constexpr int kPadUp = 1, kPadRight = 2, kPadDown = 4, kPadLeft = 8;

// Builds a key event that goes back through HandleEvent, so gamepad input takes the same path as
// the keyboard. Only the fields HandleEvent reads are filled; the modifiers stay zero, so a
// synthetic Enter never counts as Alt+Enter.
SDL_Event MakeKeyEvent(bool down, int key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(key);
    return e;
}

// Builds a mouse-button event for HandleEvent. It carries no position, because the pointer's
// position comes from SampleMouse in the main loop.
SDL_Event MakeButtonEvent(bool down, int button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = static_cast<Uint8>(button);
    return e;
}

// A drive that holds nothing: what the assets or levels drive is when its archive can be
// neither opened nor built. Every lookup fails the ordinary way, with a CNullFile.
class CUnmountedDrive : public Norv::CDrive {
public:
    bool IsValid() const override { return false; }
    std::unique_ptr<Norv::CFile> OpenFile(const Norv::CString&, uint32_t) override {
        return std::make_unique<Norv::CNullFile>();
    }
    bool FileExists(const Norv::CString&) override { return false; }
    bool CanWrite(const Norv::CString&, bool) override { return false; }
};

// With "disablearchive" the folder is read directly, and the disk drive is returned even when it
// is invalid, after a log line. Otherwise the archive is mounted or built, and on failure a
// CUnmountedDrive is returned, so callers always get a drive to dereference.
std::unique_ptr<Norv::CDrive> MountDataDrive(const char* folder, const char* archive, const char* type) {
    if (GetStartupConfig().GetBool("disablearchive")) {
        auto drive = std::make_unique<Norv::CDiskDrive>(folder);
        if (!drive->IsValid())
            Norv::LogLine(Norv::CString::Formatted("Folder '%s' not found: nothing can be loaded from it", folder));
        return drive;
    }
    // The archive: open it, or build it from the folder when it is missing, and mount it.
    // Building the assets takes a while on first start, so a terminal sees the progress.
    // An installed game builds it into the cache folder instead of beside itself.
    auto drive = std::make_unique<Norv::CArchiveDrive>();
    Norv::CProgressLine progress(Norv::CString::Formatted("Building %s", archive));
    const Norv::CString path = ArchivePathFor(GetWriteLocations(), folder, archive);
    // Checked before mounting: MountOrBuildArchive creates the file when it is missing, so
    // afterwards this flag tells whether the archive was built on this run.
    const bool built = HostPathInfo(path.ToStdString()).kind == EHostPathKind::kMissing;
    if (Norv::MountOrBuildArchive(*drive, path, type, folder, progress.Callback())) {
        // Records which folder an archive came from only when it was built just now and placed
        // somewhere other than the bare archive name.
        if (built && path != archive) NoteArchiveSource(path, folder);
        return drive;
    }
    Norv::LogLine(Norv::CString::Formatted("Archive '%s' could not be mounted (use -disablearchive yes to read '%s')",
                                           path.GetText(), folder));
    return std::make_unique<CUnmountedDrive>();
}

// The frame-rate line: a dark shadow one pixel down and right, light text over it. The
// colours carry no alpha, so the frame keeps its own.
constexpr uint32_t kFpsShadow = 0x00000000u;
constexpr uint32_t kFpsText = 0x00FFFFFFu;

}  // namespace

CGame* GetGame() { return g_game; }

// The input state reads the game clock's tick counter. Every font exists from the start, still
// empty, so GetFont never dereferences null before Init. The frame cap reads the host clock
// directly rather than the game clock, which modes pause and reset.
CGame::CGame() : m_input([] { return GetGameClock().GetTickCounter(); }) {
    for (auto& font : m_fonts) font = std::make_unique<Plimb::CFont>();
    m_frameCap.SetRate(kDefaultFrameCap);
    m_frameCapTime = [] { return CGameClock::ReadHost(HostCounter, HostTickCount); };
    g_game = this;
}

// Pop-to instructions name modes that are already on the stack, so they are skipped. Other queued
// modes that never reached the stack get their End here.
CGame::~CGame() {
    // Modes still waiting in the queue never reached the stack; they end as modes do.
    while (!m_queue.IsEmpty()) {
        CModeInstruction instruction = m_queue.GetHead();
        m_queue.RemoveHead();
        if (instruction.mode && instruction.kind != kModePopTo) {
            bool onStack = false;
            for (auto& m : m_modes) onStack = onStack || m.Get() == instruction.mode;
            if (!onStack) instruction.mode->End();
        }
    }
    if (g_game == this) g_game = nullptr;
}

// Reads only the two start-up flags; the other settings are read in Init and Run.
void CGame::ReadFlags() {
    const Norv::CConfig& startup = GetStartupConfig();
    m_debug = startup.GetBool("debug");
    m_test = startup.GetBool("test");
}

// Creates the root drive and the time line first. The first GetAssetsDrive call below mounts (or
// builds) the assets archive.
void CGame::Init() {
    const Norv::CConfig& startup = GetStartupConfig();
    m_verboseLog = startup.GetBool("verboselog");
    GetRootDrive();
    GetTimeLine();
    // The fonts, each "<name>.fnt" with its pages in "system/fonts" (the font logs what it
    // cannot read and stays empty).
    for (int role = 0; role < kFontCount; ++role) {
        const Norv::CString path = Norv::CString("/system/fonts/") + FontName(static_cast<EFont>(role));
        if (!m_fonts[role]->Load(GetAssetsDrive(), path))
            Norv::LogLine(Norv::CString("Font '") + FontName(static_cast<EFont>(role)) +
                          "' could not be loaded: its text will not show");
    }
    m_cursorSprite = LoadSprite(GetAssetsDrive(), "/system/mousecursor.sprite");
    m_busySprite = LoadSprite(GetAssetsDrive(), "/system/cd.sprite");
    m_showFps = startup.GetBool("showfps");
    // The raw file is read into m_hiScores, and each table then takes its own keys from it.
    // SaveHiScores later writes through the same object, so keys no table claims survive.
    m_hiScores.Clear();
    ReadHiScores(m_hiScores);
    m_normalScores = CHiScoreTable();
    m_kidScores = CHiScoreTable();
    m_normalScores.Load(m_hiScores, "bznormal");
    m_kidScores.Load(m_hiScores, "bzkid");
    m_input.SetMouseSamplePeriod(startup.GetDouble("mousesample", CInputState::kDefaultSamplePeriod));
    LoadSound("buttonpress");
    LoadSound("error");
    LoadSound("hover");
}

// ---------------------------------------------------------------------------- input

bool CGame::HandleEvent(const SDL_Event& event) {
    // The return value tells PollEvents whether to keep draining the event queue this frame. False
    // stops it, and the rest of the events wait for the next call.
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        // Losing input focus pauses the game.
        if (event.active.gain == 0 && (event.active.state & SDL_APPINPUTFOCUS)) {
            Pause();
            return false;
        }
        return true;
    case SDL_KEYDOWN: {
        int key = static_cast<int>(event.key.keysym.sym);
        // F11, or Enter/keypad Enter with Alt, toggles full screen. The key's release is recorded
        // so the matching KEYUP is swallowed as well.
        if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT))) {
            // The window's business, not the game's: no mode sees the key.
            m_swallowedKeyUp = key;
            ToggleFullScreen();
            return true;
        }
        // The key is recorded before any special handling, so P and F5 still show as held in the
        // input state.
        m_input.KeyDown(key);
        // P unpauses when paused (and stops polling). When not paused it pauses, and then falls
        // through to the step and button mapping below like any other key.
        if (key == kKeyP) {
            if (m_paused) {
                UnPause();
                return false;
            }
            Pause();
        } else if (key == kKeyF5) {
            TakeScreenshot();
        }
        const CMode* top = GetTopMode();
        // While the top mode takes typed text, W/A/S/D are letters rather than steps and no key
        // stands for a mouse button. Arrow keys still move the pointer.
        const bool typing = top && top->TakesTypedText();
        int dx = 0, dy = 0;
        // A step key moves the pointer once now and is remembered for RepeatHeldStep. It repeats
        // first 0.35 s later and then every 0.07 s, so a key held for one second steps 1 + 1 + 8 =
        // 10 times.
        if (StepOfKey(key, !typing, dx, dy)) {
            StepPointer(dx, dy);
            m_heldStepKey = key;
            m_heldDx = dx;
            m_heldDy = dy;
            m_nextStepTime = GetGameClock().GetTime() + kStepRepeatDelay;
        } else if (const int button = typing ? 0 : ButtonOfKey(key)) {
            // Enter, Delete and Tab act as mouse buttons: a synthetic press is handled in place,
            // and its result becomes this event's result.
            return HandleEvent(MakeButtonEvent(true, button));
        }
        return true;
    }
    case SDL_KEYUP: {
        int key = static_cast<int>(event.key.keysym.sym);
        if (key == m_swallowedKeyUp) {
            m_swallowedKeyUp = 0;
            return true;
        }
        m_input.KeyUp(key);
        // Releasing the step key ends its repeat.
        if (key == m_heldStepKey) m_heldStepKey = 0;
        // Escape's release also ends a pause.
        if (m_paused && key == kKeyEscape) {
            UnPause();
            return false;
        }
        // Only a button the key put down comes up: the Enter that finished a typed name
        // must not click whatever lies under the pointer on the next page.
        if (const int button = ButtonOfKey(key); button && m_input.IsButtonDown(button))
            return HandleEvent(MakeButtonEvent(false, button));
        return true;
    }
    case SDL_JOYAXISMOTION: {
        // Only axes 0 (horizontal) and 1 (vertical) are read; any other axis is ignored.
        if (event.jaxis.axis > 1) return true;
        const int value = event.jaxis.value;
        const int less = event.jaxis.axis == 0 ? kPadLeft : kPadUp;
        const int more = event.jaxis.axis == 0 ? kPadRight : kPadDown;
        int bits = m_stickDirections;
        // Hysteresis on a 16-bit axis. -20000 sets the low direction and clears the high one.
        // -10000 lies between the two thresholds and keeps the current state. 5000 lies inside the
        // release band and clears both.
        if (value <= -kStickPress) bits = (bits & ~more) | less;
        else if (value >= kStickPress) bits = (bits & ~less) | more;
        else if (value > -kStickRelease && value < kStickRelease) bits &= ~(less | more);
        m_stickDirections = bits;
        return SyncPadDirections();
    }
    case SDL_JOYHATMOTION:
        // The hat already reports the four direction bits; anything else in its value is masked
        // off.
        m_hatDirections = event.jhat.value & (kPadUp | kPadRight | kPadDown | kPadLeft);
        return SyncPadDirections();
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        // Pad buttons become keys, which HandleEvent may in turn map to mouse buttons. Button 0
        // gives Return and then button 1.
        const int key = KeyOfPadButton(event.jbutton.button);
        if (!key) return true;
        return HandleEvent(MakeKeyEvent(event.type == SDL_JOYBUTTONDOWN, key));
    }
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEBUTTONDOWN: {
        // A click ends a pause and stops the polling; the release itself still counts,
        // as the game is no longer paused by then.
        bool stop = false;
        if (event.type == SDL_MOUSEBUTTONUP && m_paused) {
            UnPause();
            stop = true;
        }
        // A press while paused is dropped. The release that ended the pause is recorded, because
        // UnPause has cleared m_paused by this point.
        if (!m_paused) m_input.SetButton(event.button.button, event.button.state == SDL_PRESSED);
        return !stop;
    }
    case SDL_QUIT: {
        CMode* top = GetTopMode();
        // The top mode may take the quit request over itself, for example to ask first. Without a
        // mode, or if it declines, the loop ends. Either way polling stops.
        if (!top || !top->QuitRequest()) m_quitting = true;
        return false;
    }
    default:
        return true;
    }
}

// Fills dx/dy with one step of -1, 0 or 1 on a single axis. Arrow keys always step; W/A/S/D step
// only when letters is true.
bool CGame::StepOfKey(int key, bool letters, int& dx, int& dy) {
    dx = dy = 0;
    switch (key) {
    case SDLK_UP: dy = -1; return true;
    case SDLK_DOWN: dy = 1; return true;
    case SDLK_LEFT: dx = -1; return true;
    case SDLK_RIGHT: dx = 1; return true;
    default: break;
    }
    if (!letters) return false;
    switch (key) {
    case SDLK_w: dy = -1; return true;
    case SDLK_s: dy = 1; return true;
    case SDLK_a: dx = -1; return true;
    case SDLK_d: dx = 1; return true;
    default: return false;
    }
}

// Returns an SDL mouse-button number (1 left, 2 middle, 3 right), or 0 when the key stands for no
// button.
int CGame::ButtonOfKey(int key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 1;
    case SDLK_DELETE: return 2;
    case SDLK_TAB: return 3;
    default: return 0;
    }
}

// 0 means the pad button has no meaning, and HandleEvent then ignores the event.
int CGame::KeyOfPadButton(int button) {
    switch (button) {
    case 0: return SDLK_RETURN;
    case 1: return SDLK_DELETE;
    case 2:
    case 3: return SDLK_TAB;
    case 7:
    case 9: return SDLK_ESCAPE;
    default: return 0;
    }
}

// The stick and the hat are combined, so a direction is held while either of them holds it. Only
// changed directions produce arrow-key events, down or up.
bool CGame::SyncPadDirections() {
    static constexpr struct {
        int bit, key;
    } kDirections[] = {{kPadUp, SDLK_UP}, {kPadRight, SDLK_RIGHT}, {kPadDown, SDLK_DOWN}, {kPadLeft, SDLK_LEFT}};
    const int now = m_stickDirections | m_hatDirections;
    bool go = true;
    for (const auto& direction : kDirections) {
        const bool was = (m_padDirections & direction.bit) != 0, is = (now & direction.bit) != 0;
        // HandleEvent is called before go is tested, so every change is delivered even after a
        // handler asks polling to stop; the false is still returned.
        if (was != is) go = HandleEvent(MakeKeyEvent(is, direction.key)) && go;
    }
    m_padDirections = now;
    return go;
}

// The top mode decides where a step takes the pointer (for example to the next button), starting
// from the current input position. It returns false when there is no mode or the mode declines.
bool CGame::StepPointer(int dx, int dy) {
    CMode* top = GetTopMode();
    if (!top) return false;
    int x = m_input.GetMouseX(), y = m_input.GetMouseY();
    if (!top->StepPointer(dx, dy, x, y)) return false;
    MovePointer(x, y);
    return true;
}

// Clamps to the picture, so a step past an edge stays on the edge pixel. It then moves both the
// input state's pointer and the system pointer, which the display converts to window coordinates.
void CGame::MovePointer(int x, int y) {
    x = std::clamp(x, 0, kScreenWidth - 1);
    y = std::clamp(y, 0, kScreenHeight - 1);
    m_input.JumpPointer(GetGameClock().GetTime(), x, y);
    if (m_display) m_display->WarpPointer(x, y);
}

// Called once per poll, so the repeat pace is limited by the frame rate. A key that the input
// state no longer holds (a missed KEYUP) stops the repeat.
void CGame::RepeatHeldStep(double now) {
    if (!m_heldStepKey) return;
    if (!m_input.IsKeyDown(m_heldStepKey)) {
        m_heldStepKey = 0;
        return;
    }
    if (now < m_nextStepTime) return;
    StepPointer(m_heldDx, m_heldDy);
    m_nextStepTime = now + kStepRepeatInterval;
}

void CGame::OpenGamepad() {
    // Opens only the first joystick, once, and only if SDL's joystick subsystem was initialised.
    // Enabling the event state makes its motion arrive through SDL_PollEvent.
    if (m_gamepad || !SDL_WasInit(SDL_INIT_JOYSTICK) || SDL_NumJoysticks() < 1) return;
    SDL_Joystick* pad = SDL_JoystickOpen(0);
    if (!pad) return;
    SDL_JoystickEventState(SDL_ENABLE);
    m_gamepad = pad;
    const char* name = SDL_JoystickName(0);
    Norv::LogLine(Norv::CString("Gamepad: ") + (name ? name : "(no name)"));
}

void CGame::CloseGamepad() {
    if (m_gamepad) SDL_JoystickClose(static_cast<SDL_Joystick*>(m_gamepad));
    m_gamepad = nullptr;
    // Direction bits are cleared without sending key-up events.
    m_stickDirections = m_hatDirections = m_padDirections = 0;
}

void CGame::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (!HandleEvent(event)) break;
    }
    RepeatHeldStep(GetGameClock().GetTime());
    // A host signal ends the run like a window close, but no mode is asked first.
    if (HostQuitSignalled() && !m_quitting) {
        Norv::LogLine("Asked to quit by a signal: ending the run");
        m_quitting = true;
    }
}

// ---------------------------------------------------------------------------- frame rate

void CGame::MeasureFrame(double now) {
    // Each interval is counted. When the window exceeds one second, fps is the count over the
    // window: 61 frames in 1.02 s gives about 59.8.
    m_frameIntervals.AddTail(now - m_lastFrameTime);
    m_lastFrameTime = now;
    double period = now - m_periodStart;
    if (period > 1.0) {
        m_fps = static_cast<double>(m_frameIntervals.GetSize()) / period;
        m_frameIntervals.Clear();
        if (!m_loopDurations.IsEmpty()) {
            double sum = 0.0;
            for (double d : m_loopDurations) sum += d;
            double mean = sum / static_cast<double>(m_loopDurations.GetSize());
            // The potential rate is what the loop body alone would allow. A mean body duration of
            // 0.004 s gives 250, because the cap's wait is not part of the duration.
            if (mean > 0.0) m_potentialFps = 1.0 / mean;
        }
        m_loopDurations.Clear();
        m_periodStart = now;
    }
}

// ---------------------------------------------------------------------------- files

Norv::CDiskDrive& CGame::GetRootDrive() {
    // Lazily created at the first call and then kept; the same holds for the other drives and the
    // time line below.
    if (!m_rootDrive) m_rootDrive.Set(new Norv::CDiskDrive(""));
    return *m_rootDrive;
}

Norv::CDrive& CGame::GetAssetsDrive() {
    // The first call mounts, and may build, the archive, so it can take a while.
    if (!m_assetsDrive) m_assetsDrive = MountDataDrive("assets/", "assets.bz", "assets");
    return *m_assetsDrive;
}

Norv::CDrive& CGame::GetLevelsDrive() {
    if (!m_levelsDrive) m_levelsDrive = MountDataDrive("levels/", "levels.bz", "levels");
    return *m_levelsDrive;
}

Tockle::CTimeLine& CGame::GetTimeLine() {
    if (!m_timeLine) m_timeLine.Set(new Tockle::CTimeLine);
    return *m_timeLine;
}

// ---------------------------------------------------------------------------- fonts

const char* CGame::FontName(EFont role) {
    // An unknown role gets an empty name, which matches no font.
    switch (role) {
    case kFontSystem: return "system";
    case kFontGame: return "arial28";
    case kFontTitle: return "title";
    case kFontSmall: return "smallarial";
    default: return "";
    }
}

const Plimb::CFont& CGame::GetFont(EFont role) const {
    // An out-of-range role falls back to the system font, so the reference is always valid.
    const int index = role >= 0 && role < kFontCount ? role : kFontSystem;
    return *m_fonts[index];
}

// The match ignores case: "ARIAL28" finds the kFontGame font. Returns nullptr when no role's name
// matches.
const Plimb::CFont* CGame::FindFont(std::string_view name) const {
    for (int role = 0; role < kFontCount; ++role)
        if (Norv::CString(name).EqualsNoCase(FontName(static_cast<EFont>(role)))) return m_fonts[role].get();
    return nullptr;
}

// ---------------------------------------------------------------------------- modes

CMode* CGame::GetTopMode() const { return m_modes.IsEmpty() ? nullptr : m_modes.Last().Get(); }

// Starts the transition the display has installed, if any; without a display this does nothing.
void CGame::StartTransition() {
    if (m_display) m_display->StartTransition();
}

// Used when a covered mode is uncovered. Its clock frame becomes current again and unpaused.
void CGame::PopClockFrame() {
    CGameClock& clock = GetGameClock();
    clock.PopFrame();
    clock.SetPaused(false);
    // The uncovered frame carries on from its last update: the time it spent covered
    // does not count.
    clock.Current().lastRealTime = clock.GetFrameTime();
}

// The covered mode is suspended and its clock frame paused before a fresh frame is pushed, so its
// time stops while it is hidden. The new frame starts unpaused and reset. A null mode is ignored.
void CGame::PushMode(CMode* mode) {
    if (!mode) return;
    if (CMode* top = GetTopMode()) top->Suspend();
    m_modes.Add(mode);
    CGameClock& clock = GetGameClock();
    clock.SetPaused(true);
    clock.PushFrame();
    clock.SetPaused(false);
    clock.Reset();
    mode->ForgetEscapePresses();
    mode->Start();
    StartTransition();
}

// Ends and removes the top mode, then resumes the one below with its own clock frame. No
// transition starts while a full redraw is pending, because that redraw repaints both buffers
// instead. Returns the new top, or nullptr.
CMode* CGame::PopMode() {
    CMode* top = GetTopMode();
    if (!top) return nullptr;
    top->End();
    m_modes.RemoveAt(m_modes.GetSize() - 1);
    CMode* next = GetTopMode();
    if (next) {
        PopClockFrame();
        next->ForgetEscapePresses();
        next->Resume();
        if (!m_fullRedraw) StartTransition();
    }
    return next;
}

void CGame::SetMode(CMode* mode) {
    CGameClock& clock = GetGameClock();
    while (CMode* top = GetTopMode()) {
        // Clock frames are popped only while more than one exists, so the base frame remains for
        // the new mode.
        if (clock.GetFrameCount() > 1) PopClockFrame();
        top->End();
        m_modes.RemoveAt(m_modes.GetSize() - 1);
    }
    // A null mode leaves the stack empty, and the main loop then quits.
    if (!mode) return;
    m_modes.Add(mode);
    clock.Reset();
    mode->ForgetEscapePresses();
    mode->Start();
    StartTransition();
}

// Pops until the mode is on top; the mode itself stays, and nothing happens when it is already on
// top.
void CGame::PopToMode(CMode* mode) {
    bool onStack = false;
    for (auto& m : m_modes) onStack = onStack || m.Get() == mode;
    if (!onStack) {
        // Popping everything in search of it would leave the game without a screen.
        Norv::LogLine("PopToMode: the mode is not on the stack (ignored)");
        return;
    }
    while (GetTopMode() != mode) PopMode();
}

// The new mode takes the top slot. The old one gets End, but the one below is neither resumed nor
// suspended, and the clock frame is kept but reset.
void CGame::ReplaceMode(CMode* mode) {
    if (!mode) return;
    if (CMode* top = GetTopMode()) {
        top->End();
        m_modes.Last() = mode;
    } else {
        m_modes.Add(mode);
    }
    GetGameClock().Reset();
    mode->ForgetEscapePresses();
    mode->Start();
    StartTransition();
}

void CGame::ClearModes() {
    // Ends from the top down. The size is checked again each time because an End may change the
    // stack; clock frames are not popped.
    for (size_t i = m_modes.GetSize(); i-- > 0;) {
        if (i < m_modes.GetSize()) m_modes[i]->End();
    }
    m_modes.Clear();
}

// The Queue* calls only record an instruction. ApplyQueue carries them out in order, after the
// frame, so a mode can change the stack from its own Frame without being removed while it runs.
void CGame::QueuePush(CMode* mode) { m_queue.AddTail(CModeInstruction{kModePush, mode}); }
void CGame::QueuePop() { m_queue.AddTail(CModeInstruction{kModePop, nullptr}); }
void CGame::QueueSet(CMode* mode) { m_queue.AddTail(CModeInstruction{kModeSet, mode}); }
void CGame::QueuePopTo(CMode* mode) { m_queue.AddTail(CModeInstruction{kModePopTo, mode}); }
void CGame::QueueReplace(CMode* mode) { m_queue.AddTail(CModeInstruction{kModeReplace, mode}); }
bool CGame::IsQueueEmpty() const { return m_queue.IsEmpty(); }

// True when the stack will change soon: an instruction is queued, or a pause or unpause request
// still waits to be carried out.
bool CGame::IsModeChangePending() const {
    if (!m_queue.IsEmpty()) return true;
    for (const SRequest& request : m_requests) {
        if (request.kind == kRequestPause || request.kind == kRequestUnPause) return true;
    }
    return false;
}

void CGame::ApplyQueue() {
    // Instructions queued by a Start, End or Resume on the way are applied in this pass.
    while (!m_queue.IsEmpty()) {
        CModeInstruction instruction = m_queue.GetHead();
        m_queue.RemoveHead();
        switch (instruction.kind) {
        case kModePush: PushMode(instruction.mode); break;
        case kModePop: PopMode(); break;
        case kModeSet: SetMode(instruction.mode); break;
        case kModePopTo:
            // Nothing happens if the target is already on top.
            if (GetTopMode() != instruction.mode) PopToMode(instruction.mode);
            break;
        case kModeReplace: ReplaceMode(instruction.mode); break;
        case kModeClear: ClearModes(); break;
        }
    }
}

// The clear is applied by the next ApplyQueue. The empty stack then ends Run, which saves the
// settings and scores only for an exit code of 0 or more.
void CGame::Quit(int exitCode) {
    m_exitCode = exitCode;
    m_queue.AddTail(CModeInstruction{kModeClear, nullptr});
}

// ---------------------------------------------------------------------------- pause

void CGame::Pause() {
    // Inside a frame the pause is deferred and carried out by CarryOutRequests after the frame.
    if (m_inFrame) {
        // A mode's Tick may run on the render worker, which must not touch the display.
        RequestPause();
        return;
    }
    if (!m_paused) {
        Norv::VerboseLogLine("CGame::Pause");
        CMode* pauseMode = nullptr;
        if (CMode* top = GetTopMode()) {
            // The pause screen shows the paused one as it stands.
            Norv::CImage picture(kScreenWidth, kScreenHeight, Norv::BGRA_8888);
            picture.Clear(Norv::CColour(0, 0, 0, 255));
            top->Draw(picture);
            SScreenRequest request;
            request.screen = EScreen::kPause;
            request.backdrop = &picture;
            pauseMode = MakeScreen(request);
        }
        m_pauseScreen = pauseMode != nullptr;
        if (pauseMode) {
            PushMode(pauseMode);
            if (m_display) {
                // The pause screen is drawn twice, with a Present after each, so both display
                // buffers hold it. RunFrame marks these frames as in-frame, so what they ask for
                // becomes a request.
                m_display->Present();
                // Both display buffers show the pause screen.
                for (int i = 0; i < 2; ++i) {
                    if (Norv::CImage* image = m_display->LockDrawTarget()) {
                        RunFrame(*pauseMode, *image);
                        m_display->UnlockDrawTarget();
                    }
                    m_display->Present();
                }
            }
        } else {
            // No pause screen to cover the top mode: its clock stands still instead, and
            // the main loop leaves it undrawn until UnPause.
            GetGameClock().SetPaused(true);
        }
        SetCaption("Bounzel (Paused)");
        GetSoundtrackManager().PauseAll();
    }
    // Set even when already paused, and the window shows the cursor again, since play has stopped.
    m_paused = true;
    if (m_display && !m_display->IsFullScreen()) ShowSystemCursor(true);
    // Whatever the pause screen asked for in its first frames.
    CarryOutRequests();
}

// Inside a frame the unpause is deferred like Pause.
void CGame::UnPause() {
    if (m_inFrame) {
        RequestUnPause();
        return;
    }
    Norv::VerboseLogLine("CGame::UnPause");
    if (m_paused) {
        if (m_pauseScreen) {
            // The pause screen is removed by the next ApplyQueue, not now.
            QueuePop();
        } else {
            // The time spent paused does not count, as for a mode uncovered by a pop.
            CGameClock& clock = GetGameClock();
            clock.SetPaused(false);
            clock.Current().lastRealTime = clock.GetFrameTime();
        }
    }
    m_paused = false;
    m_pauseScreen = false;
    // The cursor, caption and music are reset even when the game was not paused.
    ShowSystemCursor(false);
    SetCaption("Bounzel");
    GetSoundtrackManager().ResumeAll();
}

// ---------------------------------------------------------------------------- requests

void CGame::Request(SRequest request) {
    // Inside a frame the request waits in m_requests; outside it is carried out at once.
    if (m_inFrame) {
        m_requests.push_back(std::move(request));
        return;
    }
    CarryOut(request);
}

// With now, the transition is installed immediately; otherwise it waits for the main loop's
// StartPendingTransition after the frame.
void CGame::RequestTransition(bool now) {
    Request(SRequest(kRequestTransition, now));
}

void CGame::RequestDisplayChange(bool fullscreen, int depth, int scaleKey) {
    SRequest request(kRequestDisplayChange, fullscreen);
    request.depth = depth;
    // The scale key travels in x. CarryOut keeps the current key when it is negative.
    request.x = scaleKey;
    Request(std::move(request));
}

void CGame::ToggleFullScreen() {
    // Without a display this asks for full screen. The choice is stored in the user config, and
    // the depth comes from the user config, with 32 when unset.
    const bool full = !(m_display && m_display->IsFullScreen());
    Norv::CConfig& user = GetUserConfig();
    user.Set("fullscreen", Norv::CString(full ? "yes" : "no"));
    RequestDisplayChange(full, user.GetString("depth", 32).ToInt());
}

void CGame::RequestPause() { Request(SRequest(kRequestPause)); }
void CGame::RequestUnPause() { Request(SRequest(kRequestUnPause)); }

void CGame::RequestCaption(const Norv::CString& caption) {
    SRequest request(kRequestCaption);
    request.caption = caption;
    Request(std::move(request));
}

void CGame::RequestCursor(bool show) { Request(SRequest(kRequestCursor, show)); }
void CGame::RequestGrab(bool grab) { Request(SRequest(kRequestGrab, grab)); }

void CGame::RequestPointerWarp(int x, int y) {
    SRequest request(kRequestPointerWarp);
    request.x = x;
    request.y = y;
    Request(std::move(request));
}

void CGame::RequestMusic(std::unique_ptr<Norv::CFile> file, bool loop) {
    SRequest request(kRequestMusic, loop);
    request.file = std::move(file);
    Request(std::move(request));
}

void CGame::RequestMusicStop(bool fade) { Request(SRequest(kRequestMusicStop, fade)); }

void CGame::CarryOutRequests() {
    // One at a time from the front: what carrying one out asks for (the pause screen's
    // first frames) joins the end and is carried out in this pass, after the others.
    while (!m_requests.empty()) {
        SRequest request = std::move(m_requests.front());
        m_requests.pop_front();
        CarryOut(request);
    }
}

// A display change is only recorded here. Run applies it at the end of the loop pass, after the
// frame and the queue, so the next frame draws into the new mode.
void CGame::CarryOut(SRequest& request) {
    switch (request.kind) {
    case kRequestTransition:
        m_transitionPending = true;
        if (request.on) StartPendingTransition();
        break;
    case kRequestDisplayChange:
        m_displayChangeRequested = true;
        m_requestedFullscreen = request.on;
        m_requestedDepth = request.depth;
        if (request.x >= 0) m_scaleKey = request.x;
        break;
    case kRequestPause: Pause(); break;
    case kRequestUnPause: UnPause(); break;
    case kRequestCaption: SetCaption(request.caption.GetText()); break;
    case kRequestCursor: ShowSystemCursor(request.on); break;
    case kRequestGrab:
        if (m_display) m_display->GrabInput(request.on);
        break;
    case kRequestPointerWarp: MovePointer(request.x, request.y); break;
    case kRequestMusic: GetSoundtrackManager().Play(std::move(request.file), request.on); break;
    case kRequestMusicStop: GetSoundtrackManager().StopAll(request.on); break;
    }
}

// The previous flag is restored rather than cleared, so a nested call leaves an outer frame still
// marked as in progress.
bool CGame::RunFrame(CMode& mode, Norv::CImage& image) {
    const bool outer = m_inFrame;
    m_inFrame = true;
    const bool ok = mode.Frame(image);
    m_inFrame = outer;
    return ok;
}

void CGame::SetCaption(const char* caption) {
    if (m_display) m_display->SetCaption(caption);
}

void CGame::ShowSystemCursor(bool show) {
    if (m_display) m_display->ShowSystemCursor(show);
}

// ---------------------------------------------------------------------------- display

void CGame::ApplyDisplayChange() {
    if (m_display) {
        m_display->SetScaleKey(m_scaleKey);
        // Only full screen uses the requested depth and software back buffers. The window always
        // asks for 32 bits.
        int depth = m_requestedFullscreen ? m_requestedDepth : 32;
        // If the requested mode is refused, a 32-bit window is set instead and the request is
        // recorded as not full screen.
        if (!m_display->SetDisplay(m_requestedFullscreen, kScreenWidth, kScreenHeight, depth, m_requestedFullscreen)) {
            m_requestedFullscreen = false;
            m_display->SetDisplay(false, kScreenWidth, kScreenHeight, 32, false);
        }
    }
    ShowSystemCursor(false);
}

void CGame::StartPendingTransition() {
    // Only one transition at a time. If the display already has one, or there is no mode, the
    // pending request is dropped.
    if (!m_modes.IsEmpty() && m_display && !m_display->HasTransition()) {
        // The old screen, as the mode would draw it whole, blended out over the next frames.
        auto snapshot = std::make_unique<Norv::CImage>(kScreenWidth, kScreenHeight, Norv::BGRA_8888);
        snapshot->Clear(Norv::CColour(0, 0, 0, 0));
        GetTopMode()->Redraw(*snapshot);
        // The fade takes ownership of the snapshot through the released raw pointer. It runs on
        // game-clock time and plays "fade" as it goes.
        auto fade = std::make_unique<CBlendFade>(
            snapshot.release(), true, [] { return GetGameClock().GetTime(); },
            [this] { PlaySound("fade"); });
        m_display->SetTransition(std::move(fade));
    }
    m_transitionPending = false;
}

void CGame::DrawOverlay(Norv::CImage& image, bool busy) {
    if (m_showFps) {
        const Plimb::CFont& font = GetFont(kFontSystem);
        const int height = font.GetLargestHeight();
        if (height > 0) {
            // "%#.3g" gives three significant digits and keeps trailing zeros: 60 prints "60.0",
            // and 59.84 prints "59.8".
            const Norv::CString text = Norv::CString::Formatted("FPS %#.3g", m_fps);
            // The shadow is drawn first so the text lies over it.
            font.DrawText(image, 1, height + 1, kFpsShadow, text.View());
            font.DrawText(image, 0, height, kFpsText, text.View());
        }
    }
    // The busy sprite is centred on the picture during a full redraw or when the caller reports
    // busy work.
    if ((m_fullRedraw || busy) && m_busySprite)
        m_busySprite->DrawFrameCentred(image, 0, kScreenWidth / 2, kScreenHeight / 2);
}

// The render thread is used only if the option is on and the display has double-buffered software
// back buffers.
bool CGame::UsesRenderThread() const {
    return m_renderThreadOption && m_display && m_display->IsDoubleBuffered() && m_display->IsSoftwareBackBuffer();
}

// strftime writes the locale's date and time. Slashes and colons are then replaced, because they
// cannot appear in a file name. ticks % 100 adds a two-digit suffix that tells apart shots taken
// in the same second: 12345 ticks gives "_45".
Norv::CString CGame::ScreenshotName(const struct tm& localTime, uint32_t ticks) {
    char stamp[256] = {0};
    std::strftime(stamp, sizeof stamp, "%x %X", &localTime);
    Norv::CString name = Norv::CString::Formatted("bzscreenshot %s_%u.bmp", stamp, ticks % 100);
    name.Replace('/', '_');
    name.Replace(':', '_');
    return name;
}

Norv::CString CGame::TakeScreenshot() {
    if (!m_display) return Norv::CString();
    // A drive of its own: the root drive's current folder stays where it was. An
    // installed game puts them in the player's pictures folder.
    const Norv::CString folder = GetWriteLocations().screenshots;
    // An absolute folder gets a drive rooted at "/", and a relative one is resolved from the
    // current folder.
    Norv::CDiskDrive drive(folder.StartsWith("/") ? "/" : "");
    drive.MakeDir(folder);
    // MakeDir may fail when the folder already exists; only ChangeDir decides whether the shot can
    // be saved.
    if (!drive.ChangeDir(folder)) {
        Norv::LogLine(Norv::CString("Screenshot FAILED: no folder ") + folder.View());
        return Norv::CString();
    }
    struct tm local {};
    HostLocalTime(local);
    Norv::CString name = ScreenshotName(local, GetGameClock().GetTicks());
    // The picture is the frame shown last, which on the double-buffered path is not the current
    // draw target.
    Norv::CImage* image = m_display->LockShownFrame();
    if (!image) return Norv::CString();
    bool ok = false;
    {
        // The file is scoped so it is closed before the picture is unlocked.
        auto file = drive.OpenFile(name, Norv::kModeWriteNew);
        ok = file->IsOpen() && image->Save(*file);
    }
    m_display->UnlockShownFrame();
    Norv::CString path = folder + name.View();
    Norv::LogLine(ok ? Norv::CString("Screenshot ") + path.View() : Norv::CString("Screenshot FAILED: ") + path.View());
    return ok ? path : Norv::CString();
}

// ---------------------------------------------------------------------------- high scores

void CGame::SetRealTimeDeadline(double realTime, std::function<void()> action) {
    m_deadlineTime = realTime;
    m_deadline = std::move(action);
}

// Returns true only when an action ran. Run checks once per loop pass, so the action runs at the
// first poll at or after the given time.
bool CGame::CheckRealTimeDeadline(double now) {
    if (!m_deadline || now < m_deadlineTime) return false;
    // Taken out first: the action may set a new deadline.
    auto action = std::move(m_deadline);
    m_deadline = nullptr;
    action();
    return true;
}

CHiScoreTable& CGame::GetHiScoreTable(std::string_view name) {
    // Any name other than "bzkid" (ignoring case) gives the normal table.
    return Norv::CString(name).EqualsNoCase("bzkid") ? m_kidScores : m_normalScores;
}

bool CGame::SaveHiScores() {
    Norv::LogLine("Writing high score tables");
    // Keys of the file that no table claims stay as they were read.
    m_normalScores.Save(m_hiScores, "bznormal");
    m_kidScores.Save(m_hiScores, "bzkid");
    return WriteHiScores(m_hiScores);
}

// ---------------------------------------------------------------------------- main loop

int CGame::Run() {
    // The renderer's fast copy routines (SSE2 here) stand where the MMX ones were.
    Plimb::CRenderer::Startup(SDL_HasMMX(), GetUserConfig().GetString("disablemmx"));

    // Statistics start fresh for each run.
    m_potentialFps = 0.0;
    m_frameIntervals.Clear();
    m_loopDurations.Clear();

    CGameClock& clock = GetGameClock();
    clock.Reset();
    // The first MeasureFrame then measures from the start of Run.
    m_lastFrameTime = m_periodStart = clock.GetTime();
    m_cursor = std::make_unique<CSpriteInstance>(m_cursorSprite, clock.GetTime());
    m_renderThreadOption = GetUserConfig().GetBool("renderthread", true);
    // The frame cap: a command-line "-maxfps" over the player's key.
    {
        const Norv::CConfig& startup = GetStartupConfig();
        const Norv::CConfig& user = GetUserConfig();
        const Norv::CString cap =
            startup.Has("maxfps") ? startup.GetString("maxfps") : user.GetString("maxfps", kDefaultFrameCap);
        m_frameCap.SetRate(cap.ToInt());
        Norv::LogLine(m_frameCap.GetRate() > 0 ? Norv::CString::Formatted("Frame cap %d a second", m_frameCap.GetRate())
                                               : Norv::CString("No frame cap"));
    }
    OpenGamepad();
    // The worker draws the overlay on each frame it renders. The inline path draws it itself after
    // RunFrame.
    CRenderThread renderThread([this](Norv::CImage& image) { DrawOverlay(image, false); });

    m_quitting = false;
    for (;;) {
        PollEvents();
        // Deadlines are checked before input is sampled, so an action that changes screens sees
        // this pass's stack.
        CheckRealTimeDeadline(clock.GetTime());
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // Every screen works in pixels of the picture, however large it is shown.
        if (m_display) m_display->WindowToPicture(x, y);
        m_input.SampleMouse(clock.GetTime(), x, y);
        GetSoundtrackManager().Update();

        double now = clock.GetTime();
        MeasureFrame(now);
        // Quitting is checked after input, before anything is drawn.
        if (m_quitting || m_modes.IsEmpty()) break;
        // While paused each pass sleeps 200 ms, so polling slows to about five a second.
        if (m_paused) SDL_Delay(200);
        if (m_paused && !m_pauseScreen) {
            // Paused without a pause screen: the screen keeps its last picture, and only
            // what was asked of the stack happens.
            ApplyQueue();
            // An empty stack after the queue (for example after Quit) ends the loop.
            if (m_modes.IsEmpty()) m_quitting = true;
            ++m_frameCount;
            continue;
        }

        const bool threaded = UsesRenderThread();
        Norv::CImage* image = nullptr;
        if (m_display) image = threaded ? m_display->LockFrontBuffer() : m_display->LockDrawTarget();
        // If no picture can be locked, for example during a mode change, the pass waits 10 ms and
        // retries. The pass still counts as a frame.
        if (!image) {
            SDL_Delay(10);
            ++m_frameCount;
            continue;
        }
        if (threaded) {
            // The worker draws this frame into one back buffer while the main thread shows
            // the one drawn last time; nothing else happens until it is joined. What the
            // mode asks of the display meanwhile waits for the join.
            CMode* top = GetTopMode();
            m_inFrame = true;
            // top is taken before the worker starts, so the lambda runs that mode even if the
            // stack changes later; nothing changes it until the join.
            renderThread.Begin([top](Norv::CImage& target) { return top->Frame(target); }, image);
            // Presenting while the worker draws is why LockFrontBuffer hands out the buffer
            // Present does not read.
            m_display->Present();
            renderThread.Wait();
            m_inFrame = false;
            m_display->UnlockFrontBuffer();
            // A failed frame pops its mode, as a false Frame does inline.
            if (renderThread.Failed()) QueuePop();
        } else {
            if (!RunFrame(*GetTopMode(), *image)) QueuePop();
            DrawOverlay(*image, false);
            m_display->UnlockDrawTarget();
            m_display->Present();
        }
        // Requests collected during the frame run first, so a pause taken mid-frame pushes its
        // screen before the queue below is applied.
        CarryOutRequests();

        // m_fullRedraw is cleared at the end of each pass that does not end the loop, so it covers
        // only the pass in which it was set.
        if (m_fullRedraw) {
            // Both buffers get the new screen.
            for (int i = 0; i < 2; ++i) {
                if (Norv::CImage* target = m_display->LockDrawTarget()) {
                    if (CMode* top = GetTopMode()) top->Redraw(*target);
                    m_display->UnlockDrawTarget();
                }
                m_display->Present();
            }
        }
        if (m_transitionPending) StartPendingTransition();
        // Queued mode changes are applied after the transition snapshot, so the snapshot shows the
        // old screen.
        ApplyQueue();
        if (m_modes.IsEmpty()) m_quitting = true;
        // The body duration is measured from after MeasureFrame to here. It leaves out the display
        // change and the cap's sleep, which is what makes the potential rate meaningful.
        AddLoopBodyDuration(clock.GetTime() - now);
        if (!m_quitting) {
            ++m_frameCount;
            if (m_displayChangeRequested) {
                m_displayChangeRequested = false;
                ApplyDisplayChange();
            }
            m_fullRedraw = false;
            // Frames beyond the cap would never be seen: the time goes back to the system.
            const double wait = m_frameCap.Wait(m_frameCapTime ? m_frameCapTime() : clock.GetTime());
            // The sleep is truncated to whole milliseconds: a wait of 0.0105 s sleeps 10 ms, and
            // the cap's fixed slots absorb the difference.
            if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }

    // Shutdown order: gamepad, music, sounds, cursor and input go first, then the remaining modes
    // end.
    CloseGamepad();
    GetSoundtrackManager().StopAll(false);
    m_sounds.Release();
    m_cursor.reset();
    m_input.Reset();
    ClearModes();
    // A negative exit code skips writing the user config and the high scores.
    if (m_exitCode >= 0) {
        WriteUserConfig();
        SaveHiScores();
    }
    return m_exitCode;
}

}  // namespace Bounzel
