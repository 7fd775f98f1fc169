#include "base/datafolder.h"
#include "base/constant.h"
#include "base/files.h"

#include <cstdlib>
#include <system_error>
#include <vector>
#ifdef _WIN32
#include "base/platform.h"
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace quenlor::folders {

namespace fs = std::filesystem;

namespace {

const fs::path kDataName = "quenlor";

fs::path prefixResources(const fs::path& exeFolder) { return exeFolder.parent_path() / "share" / "quenlor"; }

#ifndef _WIN32
// The home folder from the account entry, for a process started without $HOME.
fs::path accountHome() {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* out = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &out) == 0 && out && out->pw_dir) return out->pw_dir;
    return {};
}
#endif

} // namespace

bool isSystemFolder(const fs::path& folder) {
    static const char* const roots[] = {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc"};
    const fs::path f = folder.lexically_normal();
    for (const char* r : roots) {
        const fs::path root(r);
        auto [end, _] = std::mismatch(root.begin(), root.end(), f.begin(), f.end());
        if (end == root.end()) return true;
    }
    return false;
}

FolderChoice chooseFolders(const FolderFacts& facts) {
    const fs::path& exe = facts.executableFolder;
    const fs::path userData = facts.userDataFolder.empty() ? fs::path() : facts.userDataFolder / kDataName;
    const bool prefixLayout = exe.filename() == "bin" && facts.prefixHasResources;
    if (prefixLayout) return {{userData, prefixResources(exe)}, false};
    if (isSystemFolder(exe) || facts.inProgramFiles || facts.installerMarker || !facts.executableFolderWritable)
        return {{userData, facts.prefixHasResources ? prefixResources(exe) : exe}, false};
    return {{exe, exe}, true};
}

FolderFacts currentFacts(const fs::path& executableFolder, const fs::path& userDataFolder) {
    FolderFacts f;
    f.executableFolder = executableFolder;
#ifdef _WIN32
    f.executableFolderWritable = !executableFolder.empty() && platform::canWriteFolder(executableFolder);
#else
    f.executableFolderWritable = !executableFolder.empty() && access(executableFolder.c_str(), W_OK) == 0;
#endif
    std::error_code ec;
    f.prefixHasResources = fs::is_directory(prefixResources(executableFolder), ec);
    f.installerMarker = !executableFolder.empty() &&
                        fs::is_regular_file(executableFolder / std::string(constant::STR_INSTALLED_MARKER), ec);
#ifdef _WIN32
    f.inProgramFiles = !executableFolder.empty() && platform::inProgramFiles(executableFolder);
#endif
    f.userDataFolder = userDataFolder;
#ifdef _WIN32
    if (f.userDataFolder.empty()) f.userDataFolder = platform::roamingAppData();
#else
    if (f.userDataFolder.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && fs::path(xdg).is_absolute())
            f.userDataFolder = xdg;
        else if (home && *home)
            f.userDataFolder = fs::path(home) / ".local" / "share";
        else if (fs::path h = accountHome(); !h.empty())
            f.userDataFolder = h / ".local" / "share";
    }
#endif
    return f;
}

std::string installShippedDatabase(const FolderChoice& folders) {
    if (folders.portable || folders.data.empty()) return {};
    const fs::path db{std::string(constant::STR_SETUP_DB)};
    std::error_code ec;
    fs::create_directories(folders.data, ec);
    if (ec)
        return "installShippedDatabase: cannot make " + publicMethods::displayPath(folders.data) + ": " + ec.message();
    const fs::path target = folders.data / db, shipped = folders.resources / db;
    if (fs::exists(target, ec) || !fs::is_regular_file(shipped, ec)) return {};
    // Copied under a temporary name first, so that an interrupted copy never leaves a
    // half-written database in place of the user's.
    const fs::path part = folders.data / (db.string() + ".part");
    fs::copy_file(shipped, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (!ec) fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part);
        return "installShippedDatabase: cannot copy " + publicMethods::displayPath(shipped) + " to " +
               publicMethods::displayPath(target) + ": " + ec.message();
    }
    return {};
}

} // namespace quenlor::folders
