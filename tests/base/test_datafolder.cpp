// The data-folder rule as a table, and the first-start copy of the shipped database.
#include "base/datafolder.h"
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
#ifdef _WIN32
    // Without a given folder, %APPDATA%.
    const wchar_t* oldAppData = _wgetenv(L"APPDATA");
    const std::wstring savedAppData = oldAppData ? oldAppData : L"";
    _wputenv_s(L"APPDATA", L"C:\\Users\\li\\AppData\\Roaming");
    EXPECT_EQ(currentFacts(dir.path()).userDataFolder, fs::path(L"C:\\Users\\li\\AppData\\Roaming"));
    _wputenv_s(L"APPDATA", savedAppData.c_str());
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
