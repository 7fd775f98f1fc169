#pragma once
// Where the program keeps its data and finds its images: beside the executable for a
// portable folder, in the user's data folder for an installed program.
#include "base/programfolders.h"

#include <filesystem>
#include <string>

namespace quenlor::folders {

// What the choice depends on, gathered once at start (currentFacts) or given by a test.
struct FolderFacts {
    std::filesystem::path executableFolder; // symbolic links resolved
    bool executableFolderWritable = false;  // by this process (root may write anywhere)
    bool prefixHasResources = false;        // <executableFolder>/../share/quenlor exists
    std::filesystem::path userDataFolder;   // $XDG_DATA_HOME, by default ~/.local/share; %APPDATA%
    bool installerMarker = false;           // the installer's installed.txt lies beside the executable
    bool inProgramFiles = false;            // Windows: the folder is in %ProgramFiles% (either form)
};

// The folders (data: system.db, records, notice files; resources: images/ with
// Template.html, and the shipped system.db) and how they were chosen.
struct FolderChoice : ProgramFolders {
    bool portable = false; // data and resources are both the executable's folder
};

// The rule:
// - installed: the executable sits in <prefix>/bin with <prefix>/share/quenlor beside it;
//   data in <userDataFolder>/quenlor, resources in <prefix>/share/quenlor;
// - installed as well when the executable's folder is a system folder (/usr and below,
//   /bin, /sbin, /lib..., /etc; on Windows %ProgramFiles% and below) even though root or an
//   administrator could write there, when the installer marked it (installed.txt beside
//   the executable: the Windows installer's per-user folder
//   %LOCALAPPDATA%\Programs\Quenlor is the user's own and writable), or when this process
//   cannot write it (a read-only medium, a folder of another user): data in
//   <userDataFolder>/quenlor (%APPDATA%\quenlor on Windows), resources
//   <prefix>/share/quenlor when present, otherwise the executable's folder;
// - portable otherwise (an unpacked archive, the build folder): everything beside the
//   executable.
FolderChoice chooseFolders(const FolderFacts& facts);

// True for /usr and everything below it, /bin, /sbin, /lib, /lib32, /lib64, /libx32, /etc.
bool isSystemFolder(const std::filesystem::path& folder);

// The facts of this process: the executable's folder, whether it can be written, and
// the user data folder given (empty: $XDG_DATA_HOME when absolute, else $HOME/.local/share,
// else the home folder of the user's account entry).
FolderFacts currentFacts(const std::filesystem::path& executableFolder,
                         const std::filesystem::path& userDataFolder = {});

// First start of an installed program: when the data folder holds no system.db and the
// resources hold the shipped one, the data folder is made and the shipped database copied
// into it. Does nothing for a portable folder. Returns a one-line diagnostic on failure,
// empty text otherwise; without a copy the program creates its own empty database.
std::string installShippedDatabase(const FolderChoice& folders);

} // namespace quenlor::folders
