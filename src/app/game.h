#pragma once
// CGame: the application object. It owns the mode stack and the queue of mode changes,
// the keyboard and mouse state the modes read (a CInputState), the drives for assets and
// levels, the four shared fonts, the timeline of delayed messages and the frame-rate
// figures, and runs the main loop until the mode stack is empty.
//
// Pieces that come with other parts of the game plug in where their comments say: the
// display (through IDisplayPort), the render thread, cursor and busy sprites, sound effects,
// music, high-score tables, the pause screen (from the screen directory, screens.h), screen
// transitions, screenshots and the archives behind the assets and levels drives.

#include <vector>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <memory>

#include "foundation/config.h"
#include "foundation/containers.h"
#include "foundation/drive.h"
#include "foundation/handle_object.h"
#include "foundation/string.h"
#include "app/frame_cap.h"
#include "app/hi_score_table.h"
#include "app/input_state.h"
#include "app/mode.h"
#include "blitter/font.h"
#include "graphics/sprite.h"
#include "graphics/sprite_instance.h"
#include "sound/sound_effects.h"

union SDL_Event;
struct tm;

namespace Norv {
class CImage;
}
namespace Tockle {
class CTimeLine;
}

namespace Bounzel {

class IDisplayPort;

class CGame : public Norv::CHandleObject {
public:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;

    CGame();
    ~CGame() override;
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // Start-up hands over the file names of the command line.
    void SetFileList(const std::vector<Norv::CString>& files) { m_files = files; }
    const std::vector<Norv::CString>& GetFileList() const { return m_files; }
    // The debug and test flags from the start-up keys "debug" and "test".
    void ReadFlags();
    // Drives, timeline, high scores and settings; called once after construction.
    void Init();
    // The main loop; returns the exit code.
    int Run();

    // ------------------------------------------------------------------ input
    // The keyboard, buttons and smoothed pointer; the main loop feeds it each frame.
    CInputState& GetInput() { return m_input; }
    const CInputState& GetInput() const { return m_input; }
    // What the modes read most, straight from the input state.
    bool IsKeyDown(int key) const { return m_input.IsKeyDown(key); }
    bool IsKeyPressed(int key) const { return m_input.IsKeyPressed(key); }
    uint32_t GetKeyDownCount(int key) const { return m_input.GetKeyDownCount(key); }
    bool IsButtonDown(int button) const { return m_input.IsButtonDown(button); }
    bool IsButtonPressed(int button) const { return m_input.IsButtonPressed(button); }
    bool IsButtonReleased(int button) const { return m_input.IsButtonReleased(button); }
    std::deque<CInputState::SKeyPress>& GetKeyPresses() { return m_input.GetKeyPresses(); }
    int GetMouseX() const { return m_input.GetMouseX(); }
    int GetMouseY() const { return m_input.GetMouseY(); }
    // Handles one SDL event: input, pause and unpause, screenshots, the full-screen
    // toggle, the gamepad and the window's close button. False stops the polling for this
    // frame.
    //
    // Play without a mouse: the arrow keys (and W, A, S, D unless the top mode takes typed
    // text) step the pointer as the top mode says (StepPointer), repeating while held;
    // Enter (or keypad Enter), Delete and Tab are the left, middle and right mouse button
    // at the pointer. A gamepad gives the same keys: stick and pad step, button 0 is
    // Enter, 1 Delete, 2 and 3 Tab, and Start (7 or 9) is Escape. Alt+Enter and F11
    // toggle full screen and reach no mode.
    bool HandleEvent(const SDL_Event& event);
    // Which key steps the pointer which way; false for any other key. letters: W, A, S
    // and D count too.
    static bool StepOfKey(int key, bool letters, int& dx, int& dy);
    // The mouse button a key stands for (1 Enter, 2 Delete, 3 Tab), 0 for any other key.
    static int ButtonOfKey(int key);
    // The key a gamepad button stands for, 0 for a button that does nothing.
    static int KeyOfPadButton(int button);
    // One step of the pointer as the top mode says; false when it has no steps.
    bool StepPointer(int dx, int dy);
    // Puts the game's pointer on a pixel of the picture at once and sends the system's
    // pointer there. Main thread, between frames.
    void MovePointer(int x, int y);
    // Opens the first gamepad, when there is one and SDL's joystick support is running.
    void OpenGamepad();
    void CloseGamepad();

    // ------------------------------------------------------------------ frame rate
    // Adds the interval since the previous frame; once more than a second has passed since
    // the figures were last worked out, works them out again.
    void MeasureFrame(double now);
    void AddLoopBodyDuration(double seconds) { m_loopDurations.AddTail(seconds); }
    double GetFramesPerSecond() const { return m_fps; }
    double GetPotentialFramesPerSecond() const { return m_potentialFps; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    // The most frames a second the loop draws (user key "maxfps"; 0 uncapped), from the
    // next pass on. The options page sets it between its ticks.
    void SetFrameCap(int framesPerSecond) { m_frameCap.SetRate(framesPerSecond); }
    int GetFrameCap() const { return m_frameCap.GetRate(); }
    static constexpr int kDefaultFrameCap = 120;
    // Where the cap takes real time from; the host's clock unless a test sets another.
    void SetFrameCapTimeSource(std::function<double()> source) { m_frameCapTime = std::move(source); }

    // ------------------------------------------------------------------ files
    // The working directory.
    Norv::CDiskDrive& GetRootDrive();
    // The assets and levels, from the archives or, with "disablearchive", the folders
    // "assets/" and "levels/"; mounted on first use.
    Norv::CDrive& GetAssetsDrive();
    Norv::CDrive& GetLevelsDrive();
    Tockle::CTimeLine& GetTimeLine();

    // ------------------------------------------------------------------ fonts
    // The four fonts every screen shares, loaded by Init from "system/fonts" on the assets
    // drive. One that cannot be loaded stays empty: it measures 0 and draws nothing.
    enum EFont {
        kFontSystem,  // "system": the frame-rate line
        kFontGame,    // "arial28": menus, buttons, messages, the HUD
        kFontTitle,   // "title": menu titles
        kFontSmall,   // "smallarial": small print
        kFontCount
    };
    const Plimb::CFont& GetFont(EFont role) const;
    // By the font's file name ("system", "arial28", "title", "smallarial", without regard
    // to case); nullptr for any other name.
    const Plimb::CFont* FindFont(std::string_view name) const;
    static const char* FontName(EFont role);

    // ------------------------------------------------------------------ modes
    CMode* GetTopMode() const;
    size_t GetModeCount() const { return m_modes.GetSize(); }
    CMode* GetMode(size_t index) const { return index < m_modes.GetSize() ? m_modes[index].Get() : nullptr; }
    // Immediate changes (start-up, Pause, and the queue between frames).
    void PushMode(CMode* mode);
    CMode* PopMode();
    void SetMode(CMode* mode);
    void PopToMode(CMode* mode);
    void ReplaceMode(CMode* mode);
    void ClearModes();
    // Changes asked for during a frame, applied after it.
    void QueuePush(CMode* mode);
    void QueuePop();
    void QueueSet(CMode* mode);
    void QueuePopTo(CMode* mode);
    void QueueReplace(CMode* mode);
    bool IsQueueEmpty() const;
    // A queued change, or a pause or unpause asked for in this frame: the top mode gets
    // no further ticks until it has happened.
    bool IsModeChangePending() const;
    void ApplyQueue();
    // Stores the exit code and empties the stack at the end of the frame.
    void Quit(int exitCode);
    int GetExitCode() const { return m_exitCode; }

    // ------------------------------------------------------------------ pause
    // Pushes the pause screen (the screen directory's kPause, made over a picture of the
    // top mode) and pauses the music. Without a pause screen (a run with no screens
    // registered) the game still pauses: the top mode's time stands still and it is not
    // drawn until UnPause. Both belong to the main thread between frames (events, carried-
    // out requests); called during a frame they are recorded as RequestPause and
    // RequestUnPause are.
    void Pause();
    void UnPause();
    bool IsPaused() const { return m_paused; }
    // Whether the pause pushed a pause screen (which UnPause pops).
    bool HasPauseScreen() const { return m_pauseScreen; }

    // ------------------------------------------------------------------ requests
    // What a mode asks of the display, the window or the music. On the render-thread
    // path a mode's Frame runs on the worker, which must touch none of them: while a frame
    // runs each request is recorded, and the main thread carries them out after the frame
    // (once the worker is joined), in the order asked. Frames drawn on the main thread
    // record them too, so both paths behave alike. Outside a frame (start-up, events, a
    // mode's Start or End while the queue is applied) a request is carried out at once.
    //
    // A blend from the current screen to the next: with now the old screen is taken when
    // the request is carried out, otherwise after the frame; the blend starts with the
    // next change of mode.
    void RequestTransition(bool now);
    // A new video mode, applied at the end of the frame. scaleKey is the window's factor
    // (user key "scale": 0 the largest that fits the desktop); -1 keeps the one in use.
    void RequestDisplayChange(bool fullscreen, int depth, int scaleKey = -1);
    // Alt+Enter and F11: full screen if windowed, else the window, at the player's depth;
    // the choice is kept in the user key "fullscreen".
    void ToggleFullScreen();
    void RequestPause();
    void RequestUnPause();
    // The window's title and icon title.
    void RequestCaption(const Norv::CString& caption);
    // The system's mouse pointer, shown or hidden (the game draws its own).
    void RequestCursor(bool show);
    // Whether the window keeps the mouse and keyboard to itself.
    void RequestGrab(bool grab);
    // The system's mouse pointer moved to a point of the window.
    void RequestPointerWarp(int x, int y);
    // Music: the piece in the file (see CSoundtrackManager::Play), or an end to all of it.
    void RequestMusic(std::unique_ptr<Norv::CFile> file, bool loop);
    void RequestMusicStop(bool fade);
    // Carries out the recorded requests in order; the main loop calls it after each frame.
    void CarryOutRequests();
    // True from the start of a mode's frame until it has ended (the worker joined).
    bool IsInFrame() const { return m_inFrame; }
    size_t GetRequestCount() const { return m_requests.size(); }

    // ------------------------------------------------------------------ display
    void SetDisplayPort(IDisplayPort* port) { m_display = port; }
    IDisplayPort* GetDisplayPort() const { return m_display; }
    bool IsDisplayChangeRequested() const { return m_displayChangeRequested; }
    // The window's factor the display is set with (0 the largest that fits the desktop).
    void SetScaleKey(int key) { m_scaleKey = key; }
    int GetScaleKey() const { return m_scaleKey; }
    void SetFullRedraw(bool on = true) { m_fullRedraw = on; }
    bool GetFullRedraw() const { return m_fullRedraw; }
    bool IsTransitionPending() const { return m_transitionPending; }
    // The frame-rate line and, when busy or during a full redraw, the busy sprite.
    void DrawOverlay(Norv::CImage& image, bool busy);
    // Saves the picture shown last as a BMP file in "screenshots" (key F5); returns the
    // file's path, empty when nothing was written.
    Norv::CString TakeScreenshot();
    // The name of a screenshot taken at that local time with that tick count.
    static Norv::CString ScreenshotName(const struct tm& localTime, uint32_t ticks);
    // Whether this frame is drawn on the render thread: the option is on and the display
    // is double buffered with software back buffers.
    bool UsesRenderThread() const;

    // ------------------------------------------------------------------ sprites
    // The mouse pointer and the busy sign, loaded by Init; empty sprites when missing.
    const CSpriteRef& GetCursorSprite() const { return m_cursorSprite; }
    const CSpriteRef& GetBusySprite() const { return m_busySprite; }
    // The pointer's instance, made when the main loop starts (drawn by the cursor entity).
    CSpriteInstance* GetCursor() const { return m_cursor.get(); }

    // ------------------------------------------------------------------ sounds
    // Named effects: "ping" is "/system/sounds/ping.wav" on the assets drive, loaded on
    // first use and kept until the end of the main loop. Pan -1 left .. 1 right.
    CSound& LoadSound(const Norv::CString& name) { return m_sounds.Load(name); }
    int PlaySound(const Norv::CString& name) { return m_sounds.Play(name); }
    int PlaySound(const Norv::CString& name, float pan) { return m_sounds.Play(name, pan); }

    // ------------------------------------------------------------------ high scores
    // The high-score document as read at start-up; the tables store themselves into it.
    Norv::CConfig& GetHiScores() { return m_hiScores; }
    // A table by name ("bznormal" for normal play, "bzkid" for kid play); any other name
    // gives the normal table, so a caller with a stray name still has one.
    CHiScoreTable& GetHiScoreTable(std::string_view name);
    // Stores both tables into the document and writes it (safely) to "hiscores.cfg".
    bool SaveHiScores();

    // ------------------------------------------------------------------ deadlines
    // An action due at a moment of real time (the clock's own time, not the game time
    // of a mode, which stands still while paused or covered). The main loop checks it on
    // every pass, before the frame, on the main thread; it runs once and is forgotten.
    // Setting one replaces any earlier one. The display test's timeout is one.
    void SetRealTimeDeadline(double realTime, std::function<void()> action);
    void CancelRealTimeDeadline() { m_deadline = nullptr; }
    bool HasRealTimeDeadline() const { return static_cast<bool>(m_deadline); }
    // Runs the action when its time has come; true when it ran.
    bool CheckRealTimeDeadline(double now);

    bool IsDebug() const { return m_debug; }
    bool IsTest() const { return m_test; }
    bool IsVerboseLog() const { return m_verboseLog; }
    bool IsShowFPS() const { return m_showFps; }

private:
    enum ERequest {
        kRequestTransition,
        kRequestDisplayChange,
        kRequestPause,
        kRequestUnPause,
        kRequestCaption,
        kRequestCursor,
        kRequestGrab,
        kRequestPointerWarp,
        kRequestMusic,
        kRequestMusicStop,
    };
    // One request of a mode, waiting for the end of the frame.
    struct SRequest {
        explicit SRequest(ERequest what, bool flag = false) : kind(what), on(flag) {}
        ERequest kind;
        bool on;  // now, full screen, show, grab, loop or fade, by kind
        int depth = 0;
        int x = 0, y = 0;
        Norv::CString caption;
        std::unique_ptr<Norv::CFile> file;
    };
    // Records the request during a frame; carries it out at once otherwise.
    void Request(SRequest request);
    void CarryOut(SRequest& request);
    // A frame of the given mode into the image on this thread, its requests recorded.
    bool RunFrame(CMode& mode, Norv::CImage& image);
    // The window, through the display.
    void SetCaption(const char* caption);
    void ShowSystemCursor(bool show);

    void PollEvents();
    void StartPendingTransition();
    void StartTransition();
    void ApplyDisplayChange();
    // Pops the clock frame of a mode that leaves and lets the uncovered one run on from
    // where it stopped.
    void PopClockFrame();

    // Start-up: the command line's files and the flags read from the start-up document.
    std::vector<Norv::CString> m_files;
    bool m_debug = false;
    bool m_test = false;
    bool m_verboseLog = false;
    bool m_showFps = false;

    // Input, fed by PollEvents and the pointer sample of each frame.
    CInputState m_input;
    // A step key held down repeats: which, its step, and when it steps next.
    int m_heldStepKey = 0;
    int m_heldDx = 0, m_heldDy = 0;
    double m_nextStepTime = 0.0;
    // The key whose release is not passed on (the Enter of Alt+Enter).
    int m_swallowedKeyUp = 0;
    // The gamepad: its handle, and the directions its stick and its pad hold (bits 1 up,
    // 2 right, 4 down, 8 left), which become the arrow keys.
    void* m_gamepad = nullptr;
    int m_stickDirections = 0, m_hatDirections = 0, m_padDirections = 0;
    bool SyncPadDirections();
    void RepeatHeldStep(double now);

    // The mode stack and the changes queued during a frame; the exit code Quit stored.
    Norv::CArray<Norv::CNullPointer<CMode>> m_modes;
    Norv::CList<CModeInstruction> m_queue;
    int m_exitCode = 1;
    bool m_quitting = false;

    // Pause: whether the game is paused, and whether a pause screen was pushed for it.
    bool m_paused = false;
    bool m_pauseScreen = false;

    // The display and what is asked of it at the end of a frame.
    IDisplayPort* m_display = nullptr;
    bool m_displayChangeRequested = false;
    bool m_requestedFullscreen = false;
    int m_requestedDepth = 32;
    int m_scaleKey = 0;
    bool m_fullRedraw = false;
    bool m_transitionPending = false;
    bool m_renderThreadOption = false;

    // What modes asked for during the frame that runs. Only the thread that runs the
    // frame adds to it, only the main thread between frames takes from it.
    bool m_inFrame = false;
    std::deque<SRequest> m_requests;

    // Frame rate: the figures shown, and the intervals and loop-body times behind them.
    double m_fps = 0.0;
    double m_potentialFps = 0.0;
    uint32_t m_frameCount = 0;
    double m_lastFrameTime = 0.0;
    double m_periodStart = 0.0;
    CFrameCap m_frameCap;
    std::function<double()> m_frameCapTime;
    Norv::CList<double> m_frameIntervals;
    Norv::CList<double> m_loopDurations;

    // Files: the drives, mounted on first use, and the timeline of delayed messages.
    Norv::CAutoPointer<Norv::CDiskDrive> m_rootDrive;
    Norv::CAutoPointer<Norv::CDrive> m_assetsDrive;
    Norv::CAutoPointer<Norv::CDrive> m_levelsDrive;
    Norv::CAutoPointer<Tockle::CTimeLine> m_timeLine;

    // The shared fonts, indexed by EFont; made with the object, so they are there (empty)
    // before Init.
    std::unique_ptr<Plimb::CFont> m_fonts[kFontCount];

    // Shared pictures and sounds: the pointer, the busy sign and the named effects.
    CSpriteRef m_cursorSprite;
    CSpriteRef m_busySprite;
    std::unique_ptr<CSpriteInstance> m_cursor;
    CSoundEffects m_sounds{[this]() -> Norv::CDrive& { return GetAssetsDrive(); }};

    // The high-score document, read by Init and written at the end of the run.
    Norv::CConfig m_hiScores;
    CHiScoreTable m_normalScores, m_kidScores;
    double m_deadlineTime = 0.0;
    std::function<void()> m_deadline;
};

// The one application object, or nullptr outside its lifetime.
CGame* GetGame();

}  // namespace Bounzel
