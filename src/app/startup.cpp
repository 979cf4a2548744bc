#include "app/startup.h"

#include <SDL/SDL.h>

#include <cstdlib>
#include <ctime>

#include "app/display_adapter.h"
#include "app/display_port.h"
#include "app/game_clock.h"
#include "app/game.h"
#include "app/locations.h"
#include "app/screens.h"
#include "app/log.h"
#include "app/settings.h"
#include "foundation/archive_drive.h"
#include "foundation/file.h"
#include "foundation/handle_object.h"
#include "foundation/output_stream.h"
#include "foundation/random.h"
#include "platform/host_folders.h"
#include "platform/host_signals.h"
#include "platform/host_video_environment.h"
#include "sound/sound.h"
#include "sound/soundtrack_manager.h"

namespace Bounzel {

SCommandLine ParseCommandLine(int argc, const char* const* argv) {
    SCommandLine result;
    Norv::CString pending;
    bool hasPending = false;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        Norv::CString arg(argv[i]);
        if (arg.StartsWith("-")) {
            pending = arg.Mid(1);
            hasPending = true;
        } else if (hasPending) {
            result.options.Set(pending, arg);
            hasPending = false;
        } else if (arg == "DEBUG") {
            result.stayInFolder = true;
        } else {
            result.files.push_back(arg);
        }
    }
    return result;
}

SDisplayChoice ChooseDisplay(const Norv::CConfig& options, const Norv::CConfig& user) {
    SDisplayChoice choice;
    choice.fullscreen = options.Has("fullscreen") ? options.GetBool("fullscreen")
                                                  : user.GetString("fullscreen", "false").ToBool();
    choice.depth = options.Has("depth") ? options.GetString("depth").ToInt() : user.GetString("depth", 32).ToInt();
    choice.scale = options.Has("scale") ? options.GetString("scale").ToInt() : user.GetString("scale", 0).ToInt();
    if (choice.scale < 0) choice.scale = 0;
    return choice;
}

bool SetDisplayWithFallback(IDisplayPort& display, bool fullscreen, int depth) {
    auto attempt = [&](bool full) {
        Norv::LogLine(Norv::CString::Formatted("Setting display %s 640x480x%d", full ? "yes" : "no", depth));
        if (display.SetDisplay(full, CGame::kScreenWidth, CGame::kScreenHeight, depth, full)) return true;
        Norv::LogLine("FAILED");
        return false;
    };
    if (attempt(fullscreen)) return true;
    if (attempt(false)) return true;
    Norv::LogLine("Failed to set any display! (Quiting)");
    return false;
}

namespace {

// Ends the run early, as the SDL and display failures do: the log is closed and the
// process ends with the code.
int EndEarly(int code) {
    CloseLog();
    return code;
}

// The start screen: the brand splash picture centred on the brand's background colour.
// A missing or broken picture leaves the background alone.
std::unique_ptr<Norv::CImage> ComposeStartScreen(Norv::CDrive& root, const Norv::CConfig& brandStartup) {
    auto channel = [&](const char* key) {
        int v = brandStartup.GetInt(key, 0);
        return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    auto screen = std::make_unique<Norv::CImage>(CGame::kScreenWidth, CGame::kScreenHeight, Norv::BGRA_8888);
    screen->Clear(Norv::CColour(channel("background.r"), channel("background.g"), channel("background.b"), 255));
    Norv::CString name = brandStartup.GetString("splash");
    if (name.IsEmpty()) return screen;
    Norv::CImage splash;
    auto file = root.OpenFile(Norv::CString("/brand/") + name.View(), Norv::kModeRead);
    if (file->IsOpen() && splash.Load(*file, Norv::BGRA_8888)) {
        screen->Blit(splash, (CGame::kScreenWidth - splash.GetWidth()) / 2,
                     (CGame::kScreenHeight - splash.GetHeight()) / 2);
    } else {
        Norv::LogLine(Norv::CString("Splash picture 'brand/") + name.View() + "' could not be loaded");
    }
    return screen;
}

void LogStartupOptions() {
    Norv::CMemFile text("bounzle.cfg", Norv::kModeReadWriteNew);
    GetStartupConfig().Write(text, false, false);
    std::lock_guard<std::recursive_mutex> lock(Norv::LogMutex());
    Norv::Log().NewLine(2) << "Startup options:";
    Norv::Log().NewLine() << WithoutLastLineBreak(text.GetText());
    Norv::Log().NewLine();
}

}  // namespace

Norv::CString FromFolder(const std::string& folder, const Norv::CString& path) {
    if (path.IsEmpty() || path.StartsWith("/") || folder.empty()) return path;
    Norv::CString full(folder);
    if (!full.EndsWith("/")) full += "/";
    return full + path.View();
}

int StartUp(int argc, const char* const* argv) {
    // Options, file names and the DEBUG flag from the command line.
    SCommandLine commandLine = ParseCommandLine(argc, argv);

    // The game's data lies beside the executable (or, installed, in the data folder the
    // install put beside it), wherever it is started from. File arguments are named from
    // where the game was started. An installed game, or one that may not write in its
    // folder, writes its log, screenshots and archives to the desktop's folders.
    const std::string startFolder = HostWorkingDirectory();
    bool installed = false;
    if (!commandLine.stayInFolder) {
        SGameFolder gameFolder = FindGameFolder();
        HostChangeDirectory(gameFolder.path);
        installed = gameFolder.installed;
    }
    installed = installed || !HostCanWriteFolder(".");
    SetWriteLocations(ChooseWriteLocations(
        installed,
        installed ? SHostBaseFolders{HostUserStateBase(), HostUserCacheBase(), HostPicturesFolder(), HostUserDataBase()}
                  : SHostBaseFolders{}));

    // Whatever way the process ends, the log gets its closing lines.
    static bool closeRegistered = false;
    if (!closeRegistered) {
        // The log's lock must outlive the closing routine, so it is made before the
        // routine is registered (statics go in the reverse order of their making).
        Norv::LogMutex();
        std::atexit(CloseLog);
        closeRegistered = true;
    }

    // The random generator and the object database.
    Norv::GetRandom().Seed(static_cast<uint32_t>(std::time(nullptr)));
    Norv::CObjectDatabase::AddRef();

    // Every archive drive together keeps up to 256 KiB of unpacked chunks.
    Norv::CArchiveDrive::SetCacheBudget(0x40000);

    // The start-up document, with the brand document under "brand".
    Norv::CConfig& startup = GetStartupConfig();
    startup.ReadFile("cfg/bounzel.cfg");
    {
        startup.PushFrame("brand");
        Norv::CConfig brand;
        brand.ReadFile("brand/brand.cfg");
        startup.Merge(brand);
        startup.PopFrame();
    }

    // The log and the user document.
    OpenLog();
    ReadUserConfig();

    // The application object; the command-line options win over both documents.
    auto game = std::make_unique<CGame>();
    game->SetFileList(commandLine.files);
    startup.Merge(commandLine.options);
    UpdateVerboseLog();

    // The file arguments and the start-up options, for the record, as they were given.
    for (const auto& file : commandLine.files) Norv::LogLine(Norv::CString("File: ") + file.View());
    LogStartupOptions();
    // A demo to record named on the command line is named from where the game was
    // started, like the file arguments, not from the game's folder it now runs in.
    if (commandLine.options.Has("recorddemo"))
        startup.Set("recorddemo", FromFolder(startFolder, commandLine.options.GetString("recorddemo")));

    // The display object; its video mode is set once SDL runs.
    auto displayObject = std::make_unique<CDisplay>();
    CDisplayAdapter display(*displayObject);

    // The brand start-up document: the splash picture and its background colour.
    Norv::CConfig brandStartup;
    brandStartup.ReadFile("brand/startup.cfg");

    // SDL's timer and video; without them the run ends here. The picture is scaled by the
    // game alone, whichever SDL 1.2 is underneath.
    HostKeepScalingSharp();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) {
        Norv::LogLine(Norv::CString("Could not initialize SDL: ") + SDL_GetError());
        return EndEarly(-1);
    }
    // A kill or a closing session ends the run as a normal end, not as a window close a
    // screen may refuse.
    HostCatchQuitSignals();
    // A gamepad is welcome but not needed: without joystick support the keyboard and the
    // mouse still play.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0)
        Norv::LogLine(Norv::CString("No gamepad support: ") + SDL_GetError());

    // The debug and test flags, and the display the player wants.
    game->ReadFlags();
    SDisplayChoice wanted = ChooseDisplay(commandLine.options, GetUserConfig());
    Norv::VerboseLogLine(Norv::CString::Formatted("Display wanted: fullscreen %s, depth %d",
                                                  wanted.fullscreen ? "yes" : "no", wanted.depth));
    Norv::VerboseLogLine(Norv::CString::Formatted("Window scale wanted: %d", wanted.scale));

    // Sound; the music fades run on the game clock.
    StartSound(GetStartupConfig(), GetUserConfig());
    GetSoundtrackManager().SetTimeSource([] { return GetGameClock().GetTime(); });

    // The application object's own set-up.
    game->Init();

    // The one game mode (it lives in a higher layer, so the screen directory makes it),
    // with the first file argument: a level to play, or a demo archive to show, which
    // also turns the "test" key on. Later files are looked at only when they are more demo
    // archives to show in turn.
    std::unique_ptr<CMode> gameMode;
    {
        SScreenRequest request;
        request.screen = EScreen::kGame;
        if (!commandLine.files.empty()) request.file = FromFolder(startFolder, commandLine.files[0]);
        for (size_t i = 1; i < commandLine.files.size(); ++i)
            if (commandLine.files[i].EndsWithNoCase(".bzdemo"))
                request.moreDemos.push_back(FromFolder(startFolder, commandLine.files[i]));
        request.pack = startup.GetString("pack");
        gameMode.reset(MakeScreen(request));
    }

    // Window icon and caption.
    if (SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0)) {
        SDL_FillRect(icon, nullptr, SDL_MapRGB(icon->format, 150, 150, 220));
        SDL_WM_SetIcon(icon, nullptr);
        SDL_FreeSurface(icon);
    }
    SDL_WM_SetCaption("Bounzel", "Bounzel");

    // The display, windowed when full screen fails; without any the run ends.
    display.SetScaleKey(wanted.scale);
    game->SetScaleKey(wanted.scale);
    if (!SetDisplayWithFallback(display, wanted.fullscreen, wanted.depth)) {
        gameMode.reset();
        game.reset();
        displayObject.reset();
        StopSound();
        SDL_Quit();
        return EndEarly(-1);
    }
    game->SetDisplayPort(&display);

    // Which video driver SDL chose.
    char driver[100] = {0};
    if (SDL_VideoDriverName(driver, sizeof driver)) Norv::LogLine(Norv::CString("SDL Video Driver: ") + driver);
    else Norv::LogLine("SDL Video Driver: ");

    // The pointer in the middle of the window; the start screen in every buffer.
    display.WarpPointer(CGame::kScreenWidth / 2, CGame::kScreenHeight / 2);
    std::unique_ptr<Norv::CImage> startScreen = ComposeStartScreen(game->GetRootDrive(), brandStartup);
    display.ShowPicture(*startScreen);

    // The first mode: the game at once for a test run, a file argument or "-mode game"
    // (and any mode the game does not know); the splash screen before the title; the
    // credits.
    Norv::CString firstMode = startup.GetString("mode", "title");
    if (!firstMode.EqualsNoCase("title")) startScreen.reset();
    const bool title = firstMode.EqualsNoCase("title"), credits = firstMode.EqualsNoCase("credits");
    // "-mode minigame -minigame 2" opens a bonus mini game at once (1 to 3), as the title's
    // page does; its result goes to the game mode, and the run ends with it.
    CMode* miniGame = nullptr;
    if (firstMode.EqualsNoCase("minigame") && !startup.GetBool("test")) {
        SScreenRequest request;
        request.screen = EScreen::kMiniGame;
        request.number = startup.GetInt("minigame", 1);
        miniGame = MakeScreen(request);
        if (!miniGame)
            Norv::LogLine(Norv::CString::Formatted("No mini game %d to start; the game starts instead", request.number));
    }
    // "-edit LEVEL.bzlevel" opens the level editor on that file (a new level when there is
    // none yet).
    CMode* editor = nullptr;
    if (!miniGame && !startup.GetString("edit").IsEmpty()) {
        SScreenRequest request;
        request.screen = EScreen::kEditor;
        request.file = FromFolder(startFolder, startup.GetString("edit"));
        editor = MakeScreen(request);
        if (!editor) Norv::LogLine("No level editor to start; the game starts instead");
    }
    if (miniGame) {
        game->SetMode(miniGame);
    } else if (editor) {
        game->SetMode(editor);
    } else if (startup.GetBool("test") || firstMode.EqualsNoCase("game") || !commandLine.files.empty() ||
        (!title && !credits)) {
        if (gameMode) game->SetMode(gameMode.get());
        else Norv::LogLine("No game mode to start");
    } else {
        // The title (its display test page with "testdisplay", else behind the splash), or
        // the credits; a run without them ends at once.
        SScreenRequest request;
        request.screen = credits                               ? EScreen::kCredits
                         : startup.GetBool("testdisplay") ? EScreen::kTitleDisplayTest
                                                          : EScreen::kSplash;
        request.backdrop = startScreen.get();
        request.seconds = startup.GetDouble("delay", 0.0);
        if (CMode* first = MakeScreen(request)) game->SetMode(first);
        else Norv::LogLine("No first screen to show");
    }

    // The game draws its own pointer; the display already holds the start screen in
    // every buffer, so whichever is presented first shows it.
    SDL_ShowCursor(0);
    int exitCode = game->Run();

    // Shut-down, in order. The game mode goes first (its sounds with it); the application
    // released its own sound effects at the end of Run, so the sound system can close.
    gameMode.reset();
    StopSound();
    startScreen.reset();
    Norv::LogLine(Norv::CString::Formatted("Exit code: %d", exitCode));
    game.reset();
    displayObject.reset();

    // The object report, the log's end, SDL and the object database.
    Norv::Log().NewLine();
    Norv::DumpObjects(Norv::Log());
    CloseLog();
    SDL_Quit();
    Norv::CObjectDatabase::Release();
    return exitCode;
}

}  // namespace Bounzel
