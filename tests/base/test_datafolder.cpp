// The data-folder rule as a table, and the first-start copy of the shipped database.
#include "base/datafolder.h"
#ifdef _WIN32
#include "base/platform.h"
#endif
#include "common/tempdir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace quenlor;
using namespace quenlor::folders;
namespace fs = std::filesystem;

TEST(DataFolder, RuleTable) {
    struct Row {
        const char* what;
        const char* exe;
        bool writable;
        bool share;
        const char* data;
        const char* resources;
        bool portable;
    };
    const char* home = "/home/li/.local/share";
    const Row rows[] = {
        {"unpacked archive", "/home/li/Quenlor", true, false, "/home/li/Quenlor", "/home/li/Quenlor", true},
        {"build folder", "/work/q/build/bin", true, false, "/work/q/build/bin", "/work/q/build/bin", true},
        {"archive on a read-only medium", "/media/cd/Quenlor", false, false, "/home/li/.local/share/quenlor",
         "/media/cd/Quenlor", false},
        {"package under /usr", "/usr/bin", false, true, "/home/li/.local/share/quenlor", "/usr/share/quenlor", false},
        {"package, run by root", "/usr/bin", true, true, "/home/li/.local/share/quenlor", "/usr/share/quenlor", false},
        {"bare executable copied to /usr/bin by root", "/usr/bin", true, false, "/home/li/.local/share/quenlor",
         "/usr/bin", false},
        {"/usr/local install by root", "/usr/local/bin", true, true, "/home/li/.local/share/quenlor",
         "/usr/local/share/quenlor", false},
        {"/bin by root", "/bin", true, false, "/home/li/.local/share/quenlor", "/bin", false},
        {"install into a writable prefix", "/home/li/.local/bin", true, true, "/home/li/.local/share/quenlor",
         "/home/li/.local/share/quenlor", false},
        {"/opt prefix", "/opt/quenlor/bin", false, true, "/home/li/.local/share/quenlor", "/opt/quenlor/share/quenlor",
         false},
        {"folder named like /usr but elsewhere", "/usrdata/Quenlor", true, false, "/usrdata/Quenlor",
         "/usrdata/Quenlor", true},
        {"a portable folder called bin", "/home/li/tools/bin", true, false, "/home/li/tools/bin", "/home/li/tools/bin",
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FolderFacts f{r.exe, r.writable, r.share, home};
        FolderChoice c = chooseFolders(f);
        EXPECT_EQ(c.data, fs::path(r.data));
        EXPECT_EQ(c.resources, fs::path(r.resources));
        EXPECT_EQ(c.portable, r.portable);
        // Whatever the facts, the data never lands in a system folder.
        EXPECT_FALSE(isSystemFolder(c.data));
    }
}

// The Windows folders: the installer's per-user folder is the user's own and writable, so
// its marker file makes it an installed program; Program Files is one even for an
// administrator who could write there; an unpacked zip stays portable.
TEST(DataFolder, WindowsInstalledFolders) {
    struct Row {
        const char* what;
        const wchar_t* exe;
        bool writable;
        bool marker;
        bool programFiles;
        bool portable;
    };
    const fs::path appData = L"C:\\Users\\li\\AppData\\Roaming";
    const Row rows[] = {
        {"per-user install", L"C:\\Users\\li\\AppData\\Local\\Programs\\Quenlor", true, true, false, false},
        {"all-users install run by an administrator", L"C:\\Program Files\\Quenlor", true, true, true, false},
        {"all-users install run by a user", L"C:\\Program Files\\Quenlor", false, true, true, false},
        {"zip unpacked into Program Files by an administrator", L"C:\\Program Files\\Q", true, false, true, false},
        {"unpacked zip", L"D:\\Quenlor", true, false, false, true},
        {"unpacked zip on a read-only share", L"\\\\server\\tools\\Quenlor", false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FolderFacts f{r.exe, r.writable, false, appData, r.marker, r.programFiles};
        FolderChoice c = chooseFolders(f);
        EXPECT_EQ(c.portable, r.portable);
        EXPECT_EQ(c.data, r.portable ? fs::path(r.exe) : appData / "quenlor");
        // Images, the template and the shipped system.db stay beside the executable.
        EXPECT_EQ(c.resources, fs::path(r.exe));
    }
}

TEST(DataFolder, SystemFolders) {
    for (const char* p : {"/usr", "/usr/bin", "/usr/local/bin", "/usr/../usr/bin", "/bin", "/sbin", "/lib64", "/etc"})
        EXPECT_TRUE(isSystemFolder(p)) << p;
    for (const char* p : {"/usrx", "/home/usr/bin", "/opt/bin", "/tmp", "/", "/binaries"})
        EXPECT_FALSE(isSystemFolder(p)) << p;
}

TEST(DataFolder, CurrentFactsOfRealFolders) {
    test::TempDir dir;
    fs::create_directories(dir / "prefix/bin");
    fs::create_directories(dir / "prefix/share/quenlor");
    FolderFacts f = currentFacts(dir / "prefix/bin", "/data");
    EXPECT_TRUE(f.executableFolderWritable);
    EXPECT_TRUE(f.prefixHasResources);
    EXPECT_EQ(f.userDataFolder, fs::path("/data"));
    fs::create_directories(dir / "other/bin");
    EXPECT_FALSE(currentFacts(dir / "other/bin", "/data").prefixHasResources);
    // The installer's marker file beside the executable.
    EXPECT_FALSE(f.installerMarker);
    test::writeBytes(dir / "other/bin/installed.txt", "installed by the setup program");
    EXPECT_TRUE(currentFacts(dir / "other/bin", "/data").installerMarker);
#ifdef _WIN32
    // Without a given folder, %APPDATA%.
    const wchar_t* oldAppData = _wgetenv(L"APPDATA");
    const std::wstring savedAppData = oldAppData ? oldAppData : L"";
    _wputenv_s(L"APPDATA", L"C:\\Users\\li\\AppData\\Roaming");
    EXPECT_EQ(currentFacts(dir.path()).userDataFolder, fs::path(L"C:\\Users\\li\\AppData\\Roaming"));
    _wputenv_s(L"APPDATA", savedAppData.c_str());
    // Program Files, in any letter case, and its x86 form.
    const auto saved = [](const wchar_t* name) {
        const wchar_t* v = _wgetenv(name);
        return std::wstring(v ? v : L"");
    };
    const std::wstring savedPf = saved(L"ProgramFiles"), savedPf86 = saved(L"ProgramFiles(x86)");
    _wputenv_s(L"ProgramFiles", L"C:\\Program Files");
    _wputenv_s(L"ProgramFiles(x86)", L"C:\\Program Files (x86)");
    EXPECT_TRUE(platform::inProgramFiles(L"C:\\Program Files\\Quenlor"));
    EXPECT_TRUE(platform::inProgramFiles(L"c:\\program files (X86)\\Quenlor\\"));
    EXPECT_TRUE(platform::inProgramFiles(L"C:\\Program Files"));
    EXPECT_FALSE(platform::inProgramFiles(L"C:\\Program Files Extra\\Quenlor"));
    EXPECT_FALSE(platform::inProgramFiles(L"C:\\Users\\li\\AppData\\Local\\Programs\\Quenlor"));
    _wputenv_s(L"ProgramFiles", savedPf.c_str());
    _wputenv_s(L"ProgramFiles(x86)", savedPf86.c_str());
#else
    // Without a given folder, $XDG_DATA_HOME when it is absolute, else $HOME/.local/share.
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(currentFacts(dir.path()).userDataFolder, fs::path("/xdg"));
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/li", 1);
    EXPECT_EQ(currentFacts(dir.path()).userDataFolder, fs::path("/home/li/.local/share"));
    ::unsetenv("XDG_DATA_HOME");
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
#endif
}

TEST(DataFolder, FirstStartCopiesTheShippedDatabaseOnce) {
    test::TempDir dir;
    FolderChoice c{{dir / "data/quenlor", dir / "share"}, false};
    fs::create_directories(c.resources);
    test::writeBytes(c.resources / "system.db", "shipped");
    EXPECT_EQ(installShippedDatabase(c), "");
    EXPECT_EQ(test::readBytes(c.data / "system.db"), "shipped");
    EXPECT_FALSE(fs::exists(c.data / "system.db.part"));
    // The user's database is never replaced.
    test::writeBytes(c.data / "system.db", "mine");
    EXPECT_EQ(installShippedDatabase(c), "");
    EXPECT_EQ(test::readBytes(c.data / "system.db"), "mine");
}

TEST(DataFolder, NoShippedDatabaseOrPortableCopiesNothing) {
    test::TempDir dir;
    FolderChoice installed{{dir / "data", dir / "share"}, false};
    EXPECT_EQ(installShippedDatabase(installed), "");
    EXPECT_TRUE(fs::is_directory(installed.data)); // made, so the program can create its own
    EXPECT_FALSE(fs::exists(installed.data / "system.db"));

    FolderChoice portable{{dir / "p", dir / "p"}, true};
    fs::create_directories(portable.data);
    EXPECT_EQ(installShippedDatabase(portable), "");
    EXPECT_FALSE(fs::exists(portable.data / "system.db"));
}

TEST(DataFolder, UnwritableDataFolderIsReported) {
    test::TempDir dir;
    test::writeBytes(dir / "file", "x");
    FolderChoice c{{dir / "file/quenlor", dir.path()}, false};
    test::writeBytes(dir / "system.db", "shipped");
    EXPECT_NE(installShippedDatabase(c), "");
}
