// Writing files: writes go through to what a name stands for (links are followed and their
// file replaced atomically, FIFOs and devices are written into, never renamed over) and a
// failed write names its cause; record.txt grows by what changed at its end, byte for byte
// as a whole write would make it, and a write cut short is mended at the next start without
// touching what lies before it.
#include "common/readonly.h"
#include "common/smalldisk.h"
#include "common/tempdir.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/textrecord.h"
#include "linkcapture/export.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace quenlor;
using publicMethods::TextRecord;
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
        std::error_code ec;
        fs::create_symlink("real/file", dir / "hop", ec);
        if (ec) GTEST_SKIP() << "no symbolic links here (Wine)";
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

// ---- record.txt ------------------------------------------------------------------------

// A text as the box gives it: positions are characters here.
class Text : public publicMethods::RecordSource {
public:
    std::u32string text;
    std::size_t end() const override { return text.size(); }
    std::u32string textFrom(std::size_t position) const override { return text.substr(position); }
};

// What a whole write of the text and its line break makes.
std::string wholeRecord(const std::u32string& text, const std::string& encoding) {
    std::string out;
    std::u32string replaced;
    EXPECT_TRUE(publicMethods::encodeTextReplacing(text + U"\n", encoding, out, replaced));
    return out;
}

#ifndef _WIN32
ino_t inodeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}
#endif

// Captures appended, undone and edited, in every encoding: after each save the record is
// exactly what a whole write of the text makes, and only the first save replaced the file.
TEST(TextRecord, GrowsByWhatChangedAndStaysAsAWholeWriteMakesIt) {
    struct Step {
        std::u32string text;     // the box's text after the step
        std::size_t changedFrom; // where it changed
        bool inPlace;            // written where it changed (else whole, through a new file)
    };
    const std::vector<Step> steps = {
        {U"第一章", 0, false},
        {U"第一章\n正文😀€", 3, true},             // a capture appended
        {U"第一章\n正文😀€\r", 8, true},           // the text ends with CR: the final break is LF alone
        {U"第一章\n正文😀€\r\n第三章", 9, true},   // a LF right after that CR stays as it is
        {U"第一章\n正文😀€", 8, true},             // two captures undone
        {U"第一章\n正文😀€\n\n第二章", 8, true},   // a capture after the undo
        {U"第一节\n正文😀€\n\n第二章", 2, false},  // an edit before the first save's end
        {U"第一节\n正文😀€\n\n第二章", 100, true}, // nothing changed
    };
    for (const char* encoding : {"UTF-8", "UTF-16", "GBK", "GB18030", "BIG5"}) {
        SCOPED_TRACE(encoding);
        TempDir dir;
        TextRecord record(dir / "record.txt");
        Text box;
        std::u32string replaced;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE(k);
            box.text = steps[k].text;
#ifndef _WIN32
            const ino_t before = inodeOf(dir / "record.txt");
#endif
            ASSERT_TRUE(record.save(box, steps[k].changedFrom, encoding, replaced));
            EXPECT_EQ(readBytes(dir / "record.txt"), wholeRecord(box.text, encoding));
#ifndef _WIN32
            EXPECT_EQ(inodeOf(dir / "record.txt") == before, steps[k].inPlace);
#endif
            EXPECT_FALSE(fs::exists(TextRecord::stateFile(dir / "record.txt")));
        }
    }
}

// A record changed by something else since the last save, and a change of encoding, are
// written whole again.
TEST(TextRecord, WritesWholeWhatItDidNotWriteItself) {
    TempDir dir;
    TextRecord record(dir / "record.txt");
    Text box;
    std::u32string replaced;
    box.text = U"abc";
    ASSERT_TRUE(record.save(box, 0, "UTF-8", replaced));
    writeBytes(dir / "record.txt", "edited by hand, longer than before");
    box.text = U"abcdef";
    ASSERT_TRUE(record.save(box, 3, "UTF-8", replaced));
    EXPECT_EQ(readBytes(dir / "record.txt"), "abcdef\r\n");
    box.text = U"abcdefg";
    ASSERT_TRUE(record.save(box, 6, "UTF-16", replaced));
    EXPECT_EQ(readBytes(dir / "record.txt"), wholeRecord(box.text, "UTF-16"));
    ASSERT_TRUE(record.saveEmpty());
    EXPECT_EQ(readBytes(dir / "record.txt"), "");
    EXPECT_FALSE(record.written());
}

// The state a write at the end leaves while it runs, as the record writes it.
std::string stateOf(std::uint64_t size, const std::string& end, std::uint64_t keep, const std::string& close) {
    auto hex = [](const std::string& b) {
        std::string out;
        for (unsigned char c : b) {
            const char* d = "0123456789abcdef";
            out += d[c >> 4];
            out += d[c & 15];
        }
        return out;
    };
    return "size " + std::to_string(size) + "\nend " + hex(end) + "\nkeep " + std::to_string(keep) + "\nclose " +
           hex(close) + "\n";
}

// A write cut short at any byte (and one that wrote rubbish) is cut back to the record
// before it; a write that finished is left; a record shorter than its good state is not
// touched.
TEST(TextRecord, RepairCutsATornEndBackToTheRecordBefore) {
    TempDir dir;
    const fs::path file = dir / "record.txt";
    const std::string before = "第一章\r\n", after = "第一章\r\n第二章\r\n";
    const std::uint64_t keep = before.size() - 2;
    const std::string state = stateOf(after.size(), after.substr(after.size() - 16), keep, "\r\n");
    EXPECT_EQ(TextRecord::repair(file), TextRecord::Repair::Nothing);
    for (std::size_t cut = keep; cut < after.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeBytes(file, after.substr(0, cut));
        writeBytes(TextRecord::stateFile(file), state);
        EXPECT_EQ(TextRecord::repair(file), TextRecord::Repair::Repaired);
        EXPECT_EQ(readBytes(file), before);
        EXPECT_FALSE(fs::exists(TextRecord::stateFile(file)));
    }
    writeBytes(file, after.substr(0, after.size() - 3) + "\xFF\xFF\xFF");
    writeBytes(TextRecord::stateFile(file), state);
    EXPECT_EQ(TextRecord::repair(file), TextRecord::Repair::Repaired);
    EXPECT_EQ(readBytes(file), before);

    writeBytes(file, after);
    writeBytes(TextRecord::stateFile(file), state);
    EXPECT_EQ(TextRecord::repair(file), TextRecord::Repair::Complete);
    EXPECT_EQ(readBytes(file), after);

    writeBytes(file, "short");
    writeBytes(TextRecord::stateFile(file), state);
    EXPECT_EQ(TextRecord::repair(file), TextRecord::Repair::Unknown);
    EXPECT_EQ(readBytes(file), "short");
    EXPECT_FALSE(fs::exists(TextRecord::stateFile(file)));
}

#ifndef _WIN32
// A full disk: the append fails, the record stays as the last save left it, the cause is
// named, and once there is room again the next save writes everything since.
TEST(TextRecord, AFullDiskLeavesTheRecordAsItWasAndTheNextSaveCatchesUp) {
    test::SmallDisk disk(512 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "mounting a small disk needs root";
    TextRecord record(disk / "record.txt");
    Text box;
    std::u32string replaced;
    box.text = U"第一章";
    ASSERT_TRUE(record.save(box, 0, "UTF-8", replaced));
    disk.fill();
    box.text += std::u32string(100000, U'字');
    EXPECT_FALSE(record.save(box, 3, "UTF-8", replaced));
    EXPECT_EQ(publicMethods::lastWriteError(), publicMethods::WriteError::NoSpace);
    EXPECT_EQ(readBytes(disk / "record.txt"), "第一章\r\n");
    fs::remove(disk / "filler");
    box.text += U"尾";
    ASSERT_TRUE(record.save(box, 3, "UTF-8", replaced));
    EXPECT_EQ(readBytes(disk / "record.txt"), wholeRecord(box.text, "UTF-8"));
}

// A process killed while it appends leaves a record that the next start mends: always the
// text of one of its saves and the line break, never a torn middle.
TEST(TextRecord, AKillDuringTheAppendIsMendedAtTheNextStart) {
    TempDir dir;
    const fs::path file = dir / "record.txt";
    // Chunk k is a large run of one character, so that every save is told by its end.
    const std::size_t chunk = 4 << 20;
    auto textOf = [&](int saves) {
        std::u32string t;
        for (int k = 0; k < saves; ++k) t += std::u32string(chunk, static_cast<char32_t>(U'a' + k % 26)) + U"\n";
        return t;
    };
    int repaired = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        fs::remove(file);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            TextRecord record(file);
            Text box;
            std::u32string replaced;
            for (int k = 1;; ++k) {
                const std::size_t from = box.text.size();
                box.text = textOf(k);
                if (!record.save(box, from, "UTF-8", replaced)) ::_exit(2);
                const std::uint64_t size = fs::file_size(file);
                if (::write(ready[1], &size, sizeof size) != sizeof size) ::_exit(3);
            }
        }
        ::close(ready[1]);
        // After a few saves, the kill comes as soon as the next one has begun to write.
        std::uint64_t saved = 0;
        for (int k = 0; k <= round % 3; ++k) ASSERT_EQ(::read(ready[0], &saved, sizeof saved), sizeof saved);
        int status = 0;
        for (std::error_code ec; fs::file_size(file, ec) == saved && !ec;)
            ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the writer ended by itself";
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        const TextRecord::Repair r = TextRecord::repair(file);
        if (r == TextRecord::Repair::Repaired) ++repaired;
        const std::string got = readBytes(file);
        bool isASave = false;
        for (int k = 1; k <= 6 && !isASave; ++k) isASave = got == wholeRecord(textOf(k), "UTF-8");
        EXPECT_TRUE(isASave) << "the record holds " << got.size() << " bytes";
        EXPECT_FALSE(fs::exists(TextRecord::stateFile(file)));
    }
    std::cout << repaired << " of 6 kills tore the record's end and were mended" << std::endl;
}
#endif

} // namespace
