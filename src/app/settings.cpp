#include "app/settings.h"

#include "foundation/drive.h"
#include "foundation/file.h"
#include "foundation/output_stream.h"
#include "platform/host_folders.h"

namespace Bounzel {

namespace {

// Reads a document file. Tells apart a file that is missing (false, broken false) from
// one that exists but stops the reader (false, broken true).
bool ReadDocument(Norv::CConfig& document, const Norv::CString& path, bool& broken) {
    Norv::CDiskFile file(path, Norv::kModeRead);
    broken = false;
    if (!file.IsOpen()) return false;
    if (document.Read(file)) return true;
    broken = true;
    return false;
}

// A player's file that exists but cannot be read is copied aside before the game gets a
// chance to write over it, so whatever it held can still be recovered by hand.
void KeepBrokenFile(const Norv::CString& path, const char* name) {
    Norv::CString copy = path;
    copy += ".bad";
    if (HostCopyFile(path.ToStdString(), copy.ToStdString()))
        Norv::LogLine(Norv::CString::Formatted("'%s' could not be read: kept a copy as '%s.bad'", name, name));
    else
        Norv::LogLine(Norv::CString::Formatted("'%s' could not be read, and no copy could be kept", name));
}

}  // namespace

std::string_view WithoutLastLineBreak(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

Norv::CConfig& GetStartupConfig() {
    static Norv::CConfig document;
    return document;
}

Norv::CConfig& GetUserConfig() {
    static Norv::CConfig document;
    return document;
}

Norv::CString GetUserDataFolder(bool allUsers) {
    // Both the per-user and the all-users folder are the player's data folder here.
    (void)allUsers;
    std::string base = HostUserDataBase();
    if (base.empty()) return Norv::CString();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // Created from the file-system root, so a data folder that does not exist yet on a
    // fresh system is made along the way.
    Norv::CDiskDrive root("/");
    Norv::CString folder(base);
    folder += "/Varnhold/Bounzel";
    root.MakeDir(folder);
    folder += "/";
    return folder;
}

void ReadUserConfig() {
    Norv::CConfig& user = GetUserConfig();
    Norv::Log().NewLine(2) << "*** Reading user.cfg ***";
    Norv::CString path = GetUserDataFolder();
    path += "user.cfg";
    Norv::LogLine(Norv::CString("'user.cfg' path: ") + path.View());
    bool broken = false;
    if (!ReadDocument(user, path, broken)) {
        if (broken) KeepBrokenFile(path, "user.cfg");
        user.ReadFile("cfg/defaultuser.cfg");
        Norv::LogLine("'user.cfg' not present. Read 'cfg\\defaultuser.cfg'");
    }
    user.SetDefault("depth", 32);
    user.SetDefault("fullscreen", Norv::CString("no"));

    Norv::CMemFile text("user.cfg", Norv::kModeReadWriteNew);
    user.Write(text, true, false);
    Norv::LogLine(WithoutLastLineBreak(text.GetText()));
    Norv::LogLine("*** END user.cfg ***");
    Norv::Log().NewLine();
}

bool WriteUserConfig() {
    Norv::CString path = GetUserDataFolder();
    path += "user.cfg";
    bool ok = GetUserConfig().WriteFileSafely(path);
    Norv::LogLine(ok ? "Written user.cfg" : "Failed to write user.cfg!");
    return ok;
}

bool ReadHiScores(Norv::CConfig& document) {
    Norv::CString path = GetUserDataFolder(true);
    path += "hiscores.cfg";
    Norv::LogLine(Norv::CString("'hiscores.cfg' path: ") + path.View());
    bool broken = false;
    bool ok = ReadDocument(document, path, broken);
    if (broken) KeepBrokenFile(path, "hiscores.cfg");
    return ok;
}

bool WriteHiScores(const Norv::CConfig& document) {
    Norv::CString path = GetUserDataFolder(true);
    path += "hiscores.cfg";
    bool ok = document.WriteFileSafely(path);
    if (!ok) Norv::LogLine("Failed to write hiscores.cfg!");
    return ok;
}

}  // namespace Bounzel
