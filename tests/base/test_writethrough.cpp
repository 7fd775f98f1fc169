// Writes go through to what a name stands for: links are followed and their file replaced
// atomically, FIFOs and devices are written into, never renamed over; a failed write names
// its cause.
#include "common/readonly.h"
#include "common/smalldisk.h"
#include "common/tempdir.h"
#include "base/files.h"
#include "linkcapture/export.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

using namespace quenlor;
using publicMethods::WriteError;
using quenlor::test::readBytes;
using quenlor::test::TempDir;
using quenlor::test::writeBytes;

namespace {

namespace fs = std::filesystem;

// The two writers every case goes through: a text file and a workbook.
struct Writer {
    const char* name;
    std::function<bool(const fs::path&)> write;
    std::function<bool(const std::string&)> looksWritten; // the bytes the target got
};
const Writer kWriters[] = {
    {"text", [](const fs::path& p) { return publicMethods::saveTextFile(p, U"新\n"); },
     [](const std::string& b) { return b == "\xE6\x96\xB0\r\n"; }},
    {"workbook",
     [](const fs::path& p) {
         return linkcapture::saveLinksWorkbook(p, {{1, U"http://a.example", U"", U"", U"t"}});
     },
     [](const std::string& b) { return b.rfind("PK", 0) == 0; }},
};

TEST(WriteThrough, ALinkStaysAndTheFileItLeadsToIsReplacedWithItsMode) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        fs::create_directory(dir / "real");
        writeBytes(dir / "real" / "file", "old");
        fs::permissions(dir / "real" / "file", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::create_symlink("real/file", dir / "hop");
        fs::create_symlink(dir / "hop", dir / "link"); // a chain: absolute, then relative
        ASSERT_TRUE(w.write(dir / "link"));
        EXPECT_EQ(publicMethods::lastWriteError(), WriteError::None);
        EXPECT_TRUE(fs::is_symlink(dir / "link"));
        EXPECT_TRUE(fs::is_symlink(dir / "hop"));
        EXPECT_TRUE(w.looksWritten(readBytes(dir / "real" / "file")));
        EXPECT_EQ(fs::status(dir / "real" / "file").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1)
            << "no temporary file left beside the file";
        // A link that leads nowhere yet: the file is made where it leads.
        fs::create_symlink("made", dir / "dangling");
        ASSERT_TRUE(w.write(dir / "dangling"));
        EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
        EXPECT_TRUE(w.looksWritten(readBytes(dir / "made")));
    }
}

TEST(WriteThrough, AFolderIsRefusedByName) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    for (const Writer& w : kWriters) {
        EXPECT_FALSE(w.write(dir / "sub")) << w.name;
        EXPECT_EQ(publicMethods::lastWriteError(), WriteError::IsFolder) << w.name;
        EXPECT_FALSE(w.write(dir / "none" / "x")) << w.name;
        EXPECT_EQ(publicMethods::lastWriteError(), WriteError::NoFolder) << w.name;
    }
    EXPECT_FALSE(publicMethods::saveTextFile(dir / "a.txt", U"€", "GB2312"));
    EXPECT_EQ(publicMethods::lastWriteError(), WriteError::Encoding);
    EXPECT_EQ(publicMethods::writeErrorText(WriteError::Encoding, "GB2312"), U"有字符无法以“GB2312”编码保存");
}

#ifndef _WIN32
TEST(WriteThrough, AFifoIsWrittenIntoAndStaysAFifo) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const fs::path fifo = dir / "pipe";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Nobody reads: refused at once, not waited on.
        EXPECT_FALSE(w.write(fifo));
        EXPECT_EQ(publicMethods::lastWriteError(), WriteError::NoReader);
        // A reader that waits for the writer; the write waits for it when told to.
        auto reader = std::async(std::launch::async, [&] { return readBytes(fifo); });
        publicMethods::setWaitForReaders(true);
        const bool ok = w.write(fifo);
        publicMethods::setWaitForReaders(false);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(w.looksWritten(reader.get()));
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

TEST(WriteThrough, ACharacterDeviceIsWrittenIntoAndStaysADevice) {
    TempDir dir;
    // A null device of the test's own, so that nothing of the system is at stake.
    if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device needs root";
    for (const Writer& w : kWriters) {
        ASSERT_TRUE(w.write(dir / "null")) << w.name;
        EXPECT_TRUE(fs::is_character_file(dir / "null")) << w.name;
    }
}

TEST(WriteThrough, AFullDiskIsNamed) {
    test::SmallDisk disk(256 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "mounting a small disk needs root";
    writeBytes(disk / "keep.txt", "old");
    disk.fill();
    for (const Writer& w : kWriters) {
        EXPECT_FALSE(w.write(disk / "keep.txt")) << w.name;
        EXPECT_EQ(publicMethods::lastWriteError(), WriteError::NoSpace) << w.name;
        EXPECT_EQ(readBytes(disk / "keep.txt"), "old") << w.name;
    }
    EXPECT_EQ(publicMethods::writeErrorText(WriteError::NoSpace), U"磁盘空间不足");
}

TEST(WriteThrough, AnUnwritableFolderIsNamed) {
    TempDir dir;
    test::ReadOnlyFile guard(dir.path());
    ASSERT_TRUE(guard.ok());
    EXPECT_FALSE(publicMethods::saveTextFile(dir / "a.txt", U"x"));
    EXPECT_EQ(publicMethods::lastWriteError(), WriteError::NoPermission);
}
#endif

} // namespace
