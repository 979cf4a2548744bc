/*
 * Carries out the verifier command: it reads the options, loads description-only resources from
 * the game folder, then either checks each level of a pack folder against its proof files or plays
 * one level with one demo. Verify drives a headless CGameMode one tick at a time and stops at the
 * first outcome. It fingerprints the final state as the SHA-1 of HashText. While a CLogScope
 * lives, the readers' log lines go to the error stream through CErrorLog, so RunVerifyCommand
 * installs it before any file is read.
 */
#include "gamemode/verifier.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <ostream>

#include "app/game_clock.h"
#include "app/locations.h"
#include "app/startup.h"
#include "foundation/archive_drive.h"
#include "foundation/file.h"
#include "foundation/output_stream.h"
#include "gamemode/game_mode.h"
#include "gamemode/game_resources.h"
#include "platform/host_folders.h"
#include "puzzle/pack.h"

namespace Bounzel {

namespace {

// The log of a verifying run: the readers' reasons for refusing a file go to the error
// stream, one line each.
class CErrorLog : public Norv::COutputStream {
public:
    explicit CErrorLog(std::ostream& err) : m_err(err) { SetLineBreak(Norv::kLineBreakLF); }
    bool Write(const void* buffer, size_t count) override {
        m_err.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
        return true;
    }
    void Flush() override { m_err.flush(); }

private:
    std::ostream& m_err;
};

// Installs a log for as long as it lives.
class CLogScope {
public:
    // The log stays installed only while this object lives. The destructor first ends any
    // unfinished log line, then removes the log.
    explicit CLogScope(Norv::COutputStream& log) { Norv::SetLog(&log); }
    ~CLogScope() {
        Norv::Log().NewLine();
        Norv::SetLog(nullptr);
    }
};

// A demo from a host file: a plain stream, or a demo archive with its level.
bool ReadDemoFile(const std::string& path, CDemo& demo, Norv::CString& level, bool& hasLevel) {
    // The file is made on the heap because ReadAnyDemo takes it over by unique_ptr.
    auto file = std::make_unique<Norv::CDiskFile>(Norv::CString(path), Norv::kModeRead);
    if (!file->IsOpen()) {
        Norv::LogLine(Norv::CString::Formatted("Demo '%s' cannot be opened", path.c_str()));
        return false;
    }
    return ReadAnyDemo(std::move(file), demo, level, hasLevel);
}

// Gives the part after the last slash, e.g. "packs/mine/a.bzlevel" gives "a.bzlevel"; a path
// without a slash comes back whole.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives the part before the last slash, e.g. "packs/mine" gives "packs", "/mine" gives "/" and
// "mine" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The verifier's own options. "-trace" may be given without a value.
struct SVerifyCommand {
    std::string target, demo;
    uint32_t ticks = CVerifier::kDefaultTicks;
    bool kid = false;
    bool trace = false;
    bool ticksBad = false;
};

SVerifyCommand ReadVerifyCommand(int argc, const char* const* argv) {
    SVerifyCommand command;
    const SCommandLine line = ParseCommandLine(argc, argv);
    command.target = line.options.GetString("verify").ToStdString();
    command.demo = line.options.GetString("demo").ToStdString();
    command.kid = line.options.GetBool("kid");
    command.trace = line.options.GetBool("trace");
    // Here "-trace" counts as on when it is the last argument or the next one starts with '-'. For
    // example, "-verify L -trace -demo D" turns tracing on, which the parsed options alone do not.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::string(argv[i]) == "-trace" && (i + 1 >= argc || !argv[i + 1] || argv[i + 1][0] == '-'))
            command.trace = true;
    // A value read as 0 or less is kept as an error for RunVerifyCommand to report; any other
    // value replaces the default of kDefaultTicks.
    if (line.options.Has("ticks")) {
        const long long ticks = line.options.GetString("ticks").ToInt();
        if (ticks <= 0) command.ticksBad = true;
        else command.ticks = static_cast<uint32_t>(ticks);
    }
    return command;
}

}  // namespace

// ---------------------------------------------------------------------------- files

bool ReadHostFile(const std::string& path, Norv::CString& out, uint32_t maxBytes) {
    Norv::CDiskFile file(Norv::CString(path), Norv::kModeRead);
    std::vector<uint8_t> bytes;
    // The size is checked before reading, and ReadAll is bounded by maxBytes as well. An empty
    // file still succeeds, with an empty string.
    if (!file.IsOpen() || file.GetSize() > maxBytes || !file.ReadAll(bytes, maxBytes)) return false;
    // The CString is built from the bytes and their count, so zero bytes inside the file are kept.
    out = Norv::CString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

// ---------------------------------------------------------------------------- results

std::string SVerifyResult::Report() const {
    // The buffer holds the longest first line: "running after 4294967295 ticks" is 30 characters.
    char first[64];
    switch (outcome) {
    case kComplete: std::snprintf(first, sizeof first, "complete at tick %u", tick); break;
    case kLifeLost: std::snprintf(first, sizeof first, "life lost at tick %u", tick); break;
    default: std::snprintf(first, sizeof first, "running after %u ticks", tick); break;
    }
    return std::string(first) + "\npills " + std::to_string(pills) + "\nscore " + std::to_string(score) + "\nhash " +
           hash + "\n";
}

std::string HashText(const CLevel& constLevel, int score) {
    // GetCell hands out a cell that may be written to; nothing here writes.
    CLevel& level = const_cast<CLevel&>(constLevel);
    std::string text;
    text.reserve(2400);
    for (int y = 0; y < kGridHeight; ++y) {
        for (int x = 0; x < kGridWidth; ++x) {
            if (x) text += ',';
            text += std::to_string(static_cast<int>(level.GetCell(x, y).type));
        }
        text += '\n';
    }
    const auto balls = level.GetBalls().GetBalls();
    text += "balls " + std::to_string(balls.size()) + "\n";
    for (const CBall* ball : balls) {
        // Positions are doubled and rounded to whole numbers. This keeps half-cell positions exact
        // and keeps floating-point formatting out of the text: x 3.5 gives 7, and halves round
        // away from zero.
        text += std::to_string(std::lround(ball->GetX() * 2.0)) + " " + std::to_string(std::lround(ball->GetY() * 2.0)) +
                " " + std::to_string(ball->GetDirection()) + " " + std::to_string(ball->GetSpeed()) + " " +
                (ball->IsSuspended() ? "1" : "0") + "\n";
    }
    text += "pills " + std::to_string(level.GetPillsRemaining()) + "\n";
    text += "score " + std::to_string(score) + "\n";
    return text;
}

std::string Sha1Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // If the digest fails, the result is an empty string, which never matches a real hash.
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr)) return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // Each byte gives two digits, high nibble first: 0x3f gives "3f". SHA-1's 20 bytes give 40
    // digits.
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// ---------------------------------------------------------------------------- one level

CVerifier::CVerifier(std::shared_ptr<CGameResources> resources) : m_resources(std::move(resources)) {}

SVerifyResult CVerifier::Verify(const Norv::CString& levelName, const Norv::CString& levelBytes, const CDemo& demo,
                                bool kid, uint32_t maxTicks, const FTrace& trace) const {
    // The canvas throws the drawing away. DrawFrame still runs because a lost life is judged in
    // the frame's drawing.
    CDiscardCanvas canvas;
    CGameMode mode(m_resources);
    mode.SetHeadless(true);
    mode.SetKidMode(kid);
    mode.NewGame();
    mode.SetUserLevelFromMemory(levelName, levelBytes);
    mode.Start();
    mode.PlayDemo(demo);

    SVerifyResult result;
    uint32_t tick = 0;
    // The tick count starts at 1, so the first tick is handed the time of one tick length, not 0.
    // The loop ends at maxTicks or at the first tick with an outcome.
    while (tick < maxTicks) {
        ++tick;
        // One frame per tick: the tick, then (unless the tick ended the frame early) the
        // frame's drawing with its judgement of a lost life.
        // The time the game clock hands the tick: the tick count times the tick's length.
        const double time = static_cast<double>(tick) * CGameClock::kTickLength;
        if (mode.Tick(time)) mode.DrawFrame(canvas);
        // The trace comes before the outcome check, so the last traced hash is the hash of the
        // state the result reports.
        if (trace) trace(tick, Sha1Hex(HashText(mode.GetLevel(), mode.GetScore())));
        if (mode.GetOutcomeTick()) {
            result.outcome =
                mode.GetOutcomeKind() == CGameMode::CGameMessage::kLevelComplete ? SVerifyResult::kComplete
                                                                                 : SVerifyResult::kLifeLost;
            break;
        }
    }
    // With an outcome, the reported tick is the one the mode recorded. Without one, it is the
    // number of ticks run, e.g. "running after 30000 ticks" with the default limit.
    result.tick = result.outcome == SVerifyResult::kRunning ? tick : mode.GetOutcomeTick();
    result.pills = mode.GetLevel().GetPillsRemaining();
    result.score = mode.GetScore();
    result.hash = Sha1Hex(HashText(mode.GetLevel(), mode.GetScore()));
    // The mode is ended only after every value has been read from it.
    mode.End();
    return result;
}

// ---------------------------------------------------------------------------- resources

std::shared_ptr<CGameResources> LoadVerifierResources(const std::string& gameFolder) {
    auto resources = std::make_shared<CGameResources>();
    const std::string folder = gameFolder + "/assets";
    // An assets folder beside the game wins over assets.bz. Either way only the descriptions are
    // loaded.
    if (HostIsFolder(folder)) {
        Norv::CDiskDrive drive(Norv::CString(folder + "/"));
        resources->Load(drive, CGameResources::kDescriptionsOnly, false);
        return resources;
    }
    Norv::CArchiveDrive archive;
    if (archive.OpenPath(Norv::CString(gameFolder + "/assets.bz"), "assets")) {
        resources->Load(archive, CGameResources::kDescriptionsOnly, false);
        return resources;
    }
    Norv::LogLine(Norv::CString::Formatted("No assets beside the game in '%s' (neither assets/ nor assets.bz)",
                                           gameFolder.c_str()));
    return nullptr;
}

// ---------------------------------------------------------------------------- the command

bool IsVerifyCommand(int argc, const char* const* argv) {
    // The check only looks for an exact "-verify" argument anywhere on the line; its value is read
    // later.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::string(argv[i]) == "-verify") return true;
    return false;
}

namespace {

// Every level of a pack against its proofs; one line per level and proof.
int VerifyPack(const CVerifier& verifier, const std::string& folder, const SVerifyCommand& command,
               std::ostream& out) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string parent = FolderOf(path);
    const std::string name = FileNameOf(path);
    Norv::CDiskDrive packs(Norv::CString(parent + "/"));
    CPack pack;
    if (!pack.Load(packs, name)) {
        out << name << ": not a level pack\n";
        return 2;
    }
    if (pack.GetLevelCount() == 0) {
        out << name << ": no levels\n";
        return 1;
    }
    // Paths of the pack are the levels drive's ("/<pack>/..."); the drive is the parent.
    auto host = [&](const Norv::CString& packPath) { return parent + packPath.ToStdString(); };
    auto exists = [&](const Norv::CString& packPath) {
        // An empty path counts as missing, so the empty entry given for a level that is not a
        // tutorial adds no proof.
        return !packPath.IsEmpty() && HostPathInfo(host(packPath)).kind == EHostPathKind::kFile;
    };
    // This drops the leading "/<pack>/", which is the pack name plus two characters:
    // "/mine/proofs/a.bzdemo" gives "proofs/a.bzdemo".
    auto inPack = [&](const Norv::CString& packPath) { return packPath.ToStdString().substr(name.size() + 2); };
    bool allWon = true;
    for (int i = 0; i < pack.GetLevelCount(); ++i) {
        const std::string levelFile = pack.GetLevelFiles()[static_cast<size_t>(i)].ToStdString();
        Norv::CString bytes;
        if (!ReadHostFile(host(pack.GetLevelPath(i)), bytes, CLevel::kMaxFileBytes)) {
            out << levelFile << ": cannot be read\n";
            allWon = false;
            continue;
        }
        struct SProof {
            const char* kind;
            Norv::CString path;
            bool kid;
        };
        std::vector<SProof> proofs;
        // A tutorial level's demonstration proves it as well as its proof does.
        for (const Norv::CString& normal : {pack.GetProofPath(i, false),
                                            pack.IsTutorial() ? pack.GetDemoPath(i) : Norv::CString()})
            if (exists(normal)) proofs.push_back({"normal", normal, false});
        // A missing normal proof names the proof path where one is expected, even for a tutorial
        // level whose demonstration was looked for as well.
        if (proofs.empty()) {
            out << levelFile << " normal: no proof (" << inPack(pack.GetProofPath(i, false)) << ")\n";
            allWon = false;
        }
        if (exists(pack.GetProofPath(i, true))) {
            proofs.push_back({"kid", pack.GetProofPath(i, true), true});
        } else {
            out << levelFile << " kid: no proof (" << inPack(pack.GetProofPath(i, true)) << ")\n";
            allWon = false;
        }
        for (const SProof& proof : proofs) {
            CDemo demo;
            // A level carried in a demo archive is not looked at here; the pack's own level bytes
            // are always the ones played.
            Norv::CString ignoredLevel;
            bool hasLevel = false;
            const std::string shown = inPack(proof.path);
            if (!ReadDemoFile(host(proof.path), demo, ignoredLevel, hasLevel)) {
                out << levelFile << " " << proof.kind << " " << shown << ": unreadable\n";
                allWon = false;
                continue;
            }
            const SVerifyResult result =
                verifier.Verify(Norv::CString(levelFile), bytes, demo, proof.kid, command.ticks);
            const std::string report = result.Report();
            // Only the first report line is printed, with the hash appended, so each proof takes
            // one output line.
            out << levelFile << " " << proof.kind << " " << shown << ": " << report.substr(0, report.find('\n'))
                << " (hash " << result.hash << ")\n";
            // A level counts as won only if every proof of it that was played reaches level
            // complete.
            allWon = allWon && result.outcome == SVerifyResult::kComplete;
        }
    }
    // The result is 1 when any level could not be read, lacks a proof, has an unreadable proof, or
    // has a proof that did not complete. The result 2 is only for a folder that is not a pack.
    return allWon ? 0 : 1;
}

}  // namespace

int RunVerifyCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CErrorLog errorLog(err);
    // The scope is declared after errorLog, so it is destroyed first and the log is removed before
    // the stream it points to goes.
    CLogScope logScope(errorLog);
    const SVerifyCommand command = ReadVerifyCommand(argc, argv);
    if (command.target.empty()) {
        err << "Usage: bounzel -verify LEVEL.bzlevel -demo DEMO.bzdemo [-ticks T] [-kid yes] [-trace yes]\n"
               "       bounzel -verify DEMO.bzdemo | PACKFOLDER\n";
        return 2;
    }
    if (command.ticksBad) {
        err << "-ticks needs a number of ticks above 0\n";
        return 2;
    }

    auto resources = LoadVerifierResources(FindGameFolder().path);
    if (!resources) return 2;
    CVerifier verifier(resources);

    // A folder is always taken as a pack; any other target means a single run.
    if (HostIsFolder(command.target)) return VerifyPack(verifier, command.target, command, out);

    // A level and a demo, or a demo archive alone (which brings its level).
    Norv::CString levelBytes;
    std::string levelName;
    CDemo demo;
    Norv::CString archiveLevel;
    bool hasLevel = false;
    // A -demo value wins. Otherwise a target ending in ".bzdemo", in any case, is itself the demo:
    // "-verify a.BZDEMO" reads a.BZDEMO as the demo.
    const bool targetIsDemo = Norv::CString(command.target).EndsWithNoCase(".bzdemo");
    const std::string demoPath = command.demo.empty() && targetIsDemo ? command.target : command.demo;
    if (demoPath.empty()) {
        err << "No demo: give one with -demo DEMO.bzdemo\n";
        return 2;
    }
    if (!ReadDemoFile(demoPath, demo, archiveLevel, hasLevel)) {
        err << "Demo '" << demoPath << "' refused\n";
        return 2;
    }
    // When the demo is the target, both the level bytes and the level's name come from the demo
    // archive.
    if (demoPath == command.target) {
        if (!hasLevel) {
            err << "Demo '" << demoPath << "' is a plain stream without its level: give the level with -verify\n";
            return 2;
        }
        levelBytes = archiveLevel;
        levelName = FileNameOf(demoPath);
    } else {
        if (!ReadHostFile(command.target, levelBytes, CLevel::kMaxFileBytes)) {
            err << "Level '" << command.target << "' cannot be read\n";
            return 2;
        }
        levelName = FileNameOf(command.target);
        // A different level inside the archive only gets a note. The level file given on the
        // command line is still the one played.
        if (hasLevel && archiveLevel.View() != levelBytes.View())
            err << "Note: the demo archive was recorded on another version of this level\n";
    }

    CVerifier::FTrace trace;
    // The trace writes to out by reference, which stays valid because out outlives the call to
    // Verify.
    if (command.trace) trace = [&out](uint32_t tick, const std::string& hash) { out << tick << " " << hash << "\n"; };
    const SVerifyResult result = verifier.Verify(Norv::CString(levelName), levelBytes, demo, command.kid,
                                                 command.ticks, trace);
    out << result.Report();
    out.flush();
    // Only a completed level exits 0. A lost life or a run that reaches the tick limit exits 1.
    return result.outcome == SVerifyResult::kComplete ? 0 : 1;
}

}  // namespace Bounzel
