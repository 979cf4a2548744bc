/*
 * Opens the run's log file, writes its header, closes it, and routes the library's log and
 * verbose-log streams to it. OpenLog takes the file name from LogFileName and the folder from
 * GetWriteLocations, then hands the stream to Norv::SetLog. UpdateVerboseLog and CloseLog attach
 * and detach that same stream, and g_log owns it for as long as it is set.
 */
#include "app/log.h"

#include <memory>

#include "app/locations.h"
#include "app/settings.h"
#include "app/usage.h"
#include "foundation/drive.h"
#include "foundation/file.h"
#include "platform/host_clock.h"

namespace Bounzel {

namespace {

std::unique_ptr<Norv::CFileOutputStream> g_log;

// The version line's build stamp: fixed when this file is compiled.
constexpr const char* kBuildStamp = __DATE__ " " __TIME__;

}  // namespace

Norv::CString LogFileName(bool multipleLogs, const Norv::CString& date, const Norv::CString& time) {
    if (!multipleLogs) return "logs/bounzel.log";
    // Example with multiple logs: date "12/31/26" and time "15:06:46" give "logs/bzlog 12_31_26
    // 15_06_46.log"; slashes and colons are replaced so they do not split or break the file name.
    Norv::CString name = "bzlog ";
    name += date;
    name += " ";
    name += time;
    name += ".log";
    name.Replace('/', '_');
    name.Replace(':', '_');
    return Norv::CString("logs/") + name.View();
}

bool OpenLog() {
    const Norv::CConfig& startup = GetStartupConfig();
    Norv::CString name = LogFileName(startup.GetBool("multiple logs"), HostDateText().c_str(),
                                     HostTimeText().c_str());
    // An installed game keeps its logs in the player's state folder.
    const Norv::CString folder = GetWriteLocations().logs;
    // Mid(5) drops the five characters of "logs/": with folder "/s/logs/" the name becomes
    // "/s/logs/bounzel.log".
    if (folder != "logs/" && name.StartsWith("logs/")) name = folder + name.Mid(5).View();
    // An absolute folder needs a drive rooted at "/"; a relative one uses an empty root.
    Norv::CDiskDrive here(folder.StartsWith("/") ? "/" : "");
    here.MakeDir(folder);
    uint32_t mode = startup.GetBool("debug") ? Norv::kModeWriteNewThrough : Norv::kModeWriteNew;
    auto file = std::make_unique<Norv::CDiskFile>(name, mode);
    if (!file->IsOpen()) return false;
    // release() takes the file out of the unique_ptr so it is not destroyed at the end of this
    // scope.
    g_log = std::make_unique<Norv::CFileOutputStream>(file.release(), true);
    g_log->SetLineBreak(Norv::kLineBreakCRLF);
    Norv::SetLog(g_log.get());
    // Must come after the assignment to g_log, which UpdateVerboseLog checks.
    UpdateVerboseLog();

    // The header is written under the log mutex so messages from other threads cannot land inside
    // it.
    std::lock_guard<std::recursive_mutex> lock(Norv::LogMutex());
    *g_log << "Log started " << HostDateText() << ", " << HostTimeText();
    g_log->NewLine() << "Bounzel " << GameVersion() << " Built " << kBuildStamp;
    g_log->NewLine() << "RELEASE build";
    // The empty line after the header comes from the next message, which starts with
    // one of its own.
    return true;
}

void CloseLog() {
    if (!g_log) return;
    {
        std::lock_guard<std::recursive_mutex> lock(Norv::LogMutex());
        g_log->NewLine() << "Log ended " << HostDateText() << ", " << HostTimeText();
        g_log->NewLine() << Norv::CString::Repeat("-", 30);
        g_log->Flush();
        // The library stops writing to the stream before g_log destroys it below.
        Norv::SetLog(nullptr);
        Norv::SetVerboseLog(nullptr);
    }
    g_log.reset();
}

bool IsLogOpen() { return g_log != nullptr; }

Norv::COutputStream& GetLog() { return Norv::Log(); }
Norv::COutputStream& GetVerboseLog() { return Norv::VerboseLog(); }

void UpdateVerboseLog() {
    bool on = g_log && GetStartupConfig().GetBool("verboselog");
    Norv::SetVerboseLog(on ? g_log.get() : nullptr);
}

}  // namespace Bounzel
