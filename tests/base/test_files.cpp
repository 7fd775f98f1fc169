#include "common/readonly.h"
#include "common/tempdir.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <gtest/gtest.h>
#include <chrono>
#include <iterator>
#include <set>

using namespace quenlor;
using quenlor::test::readBytes;
using quenlor::test::ReadOnlyFile;
using quenlor::test::TempDir;
using quenlor::test::writeBytes;

namespace {

// A paragraph long enough for the encoding detector to be sure of itself.
const std::u32string kChinese = text::fromUtf8(
    "第一章 风起云涌\n"
    "天色渐渐暗了下来，山间的小路上只剩下他一个人。远处传来几声鸟鸣，"
    "他停下脚步，望着那座古老的城池，心中百感交集。这一路走来，经历了太多的风风雨雨，"
    "如今终于回到了故乡。城门口的老人依旧坐在那里，仿佛时间从未流逝。\n"
    "他深吸一口气，迈步走进了城中。街道两旁的店铺大多已经关门，只有几家客栈还亮着灯火。");

// The same in Traditional characters, for BIG5.
const std::u32string kTraditional = text::fromUtf8(
    "第一章 風起雲湧\n"
    "天色漸漸暗了下來，山間的小路上只剩下他一個人。遠處傳來幾聲鳥鳴，"
    "他停下腳步，望著那座古老的城池，心中百感交集。這一路走來，經歷了太多的風風雨雨，"
    "如今終於回到了故鄉。城門口的老人依舊坐在那裡，彷彿時間從未流逝。\n"
    "他深吸一口氣，邁步走進了城中。街道兩旁的店鋪大多已經關門，只有幾家客棧還亮著燈火。");

struct EncodingCase {
    const char* encoding;
    const char* detectedPrefix; // what the detector should name (lower case), empty: not checked
};

class SaveAndRead : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(SaveAndRead, RoundTripsChineseWithCrLfOnDisk) {
    TempDir dir;
    auto path = dir / "out.txt";
    const std::u32string& text = std::string(GetParam().encoding) == "BIG5" ? kTraditional : kChinese;
    ASSERT_TRUE(publicMethods::saveTextFile(path, text, GetParam().encoding));
    std::string bytes = readBytes(path);
    bool utf16 = std::string(GetParam().encoding) == "UTF-16";
    EXPECT_NE(bytes.find(utf16 ? std::string("\r\0\n\0", 4) : std::string("\r\n")), std::string::npos);
    EXPECT_EQ(publicMethods::getTextfileContent(path), text);
    std::string want = GetParam().detectedPrefix;
    if (!want.empty()) {
        EXPECT_EQ(publicMethods::detectFileCode(path).rfind(want, 0), 0u) << publicMethods::detectFileCode(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, SaveAndRead,
                         ::testing::Values(EncodingCase{"UTF-8", "utf-8"}, EncodingCase{"UTF-16", "utf-16"},
                                           EncodingCase{"GB2312", ""}, EncodingCase{"GBK", ""},
                                           EncodingCase{"GB18030", "gb18030"}, EncodingCase{"BIG5", "big5"}),
                         [](const auto& info) {
                             std::string n = info.param.encoding;
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

TEST(SaveTextFile, Utf16HasLittleEndianBom) {
    TempDir dir;
    ASSERT_TRUE(publicMethods::saveTextFile(dir / "a.txt", U"x\ny", "UTF-16"));
    EXPECT_EQ(readBytes(dir / "a.txt"), std::string("\xFF\xFEx\0\r\0\n\0y\0", 10));
}

TEST(SaveTextFile, Utf8WritesCrLfAndNoBom) {
    TempDir dir;
    ASSERT_TRUE(publicMethods::saveTextFile(dir / "a.txt", U"x\ny"));
    EXPECT_EQ(readBytes(dir / "a.txt"), "x\r\ny");
}

TEST(SaveTextFile, LineEndsAlreadyCrLfAreNotDoubled) {
    TempDir dir;
    ASSERT_TRUE(publicMethods::saveTextFile(dir / "a.txt", U"a\r\nb\nc\rd\r\n"));
    EXPECT_EQ(readBytes(dir / "a.txt"), "a\r\nb\r\nc\rd\r\n");
    ASSERT_TRUE(publicMethods::saveTextFile(dir / "b.txt", U"a\r\nb", "GBK"));
    EXPECT_EQ(readBytes(dir / "b.txt"), "a\r\nb");
}

TEST(SaveTextFile, UnrepresentableCharacterFailsAndKeepsOldFile) {
    TempDir dir;
    auto path = dir / "keep.txt";
    writeBytes(path, "old content");
    // 𠮷 (U+20BB7) and the euro sign are outside GB2312.
    EXPECT_FALSE(publicMethods::saveTextFile(path, U"abc\U00020BB7", "GB2312"));
    EXPECT_FALSE(publicMethods::saveTextFile(path, U"价格\U0001F600", "BIG5"));
    EXPECT_EQ(readBytes(path), "old content");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

TEST(SaveTextFile, MissingFolderOrUnknownEncodingFails) {
    TempDir dir;
    EXPECT_FALSE(publicMethods::saveTextFile(dir / "no" / "such.txt", U"x"));
    EXPECT_FALSE(publicMethods::saveTextFile(dir / "a.txt", U"x", "EBCDIC-NOPE"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
}

TEST(SaveTextFile, ReadOnlyFolderFailsAndKeepsOldFile) {
    TempDir dir;
    writeBytes(dir / "keep.txt", "old");
    {
        ReadOnlyFile guard(dir.path());
#ifdef _WIN32
        if (!guard.ok()) GTEST_SKIP() << "no read-only folder on Windows";
#endif
        ASSERT_TRUE(guard.ok()) << "the file system cannot protect the folder";
        EXPECT_FALSE(publicMethods::saveTextFile(dir / "keep.txt", U"new"));
    }
    EXPECT_EQ(readBytes(dir / "keep.txt"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file left behind";
}

TEST(SaveTextFile, ReplacingWritesQuestionMarksForWhatTheEncodingCannotHold) {
    struct Case {
        const char* encoding;
        std::u32string text;
        std::string bytes;
        std::u32string replaced;
    };
    for (const Case& c :
         {Case{"GBK", U"中😀文©😀", "\xD6\xD0?\xCE\xC4??", U"😀©"}, Case{"GB2312", U"a€b", "a?b", U"€"},
          Case{"BIG5", U"價格\n😀", "\xBB\xF9\xAE\xE6\r\n?", U"😀"}, Case{"GB18030", U"😀", "\x94\x39\xFC\x36", U""},
          Case{"UTF-8", U"😀", "\xF0\x9F\x98\x80", U""}}) {
        SCOPED_TRACE(c.encoding);
        std::string out;
        std::u32string replaced;
        ASSERT_TRUE(publicMethods::encodeTextReplacing(c.text, c.encoding, out, replaced));
        EXPECT_EQ(out, c.bytes);
        EXPECT_EQ(replaced, c.replaced);
    }
    std::string out;
    std::u32string replaced;
    EXPECT_FALSE(publicMethods::encodeTextReplacing(U"x", "EBCDIC-NOPE", out, replaced));
    // A long text with one character out of reach: everything else arrives.
    std::u32string longText(200000, U'字');
    longText[123456] = U'😀';
    ASSERT_TRUE(publicMethods::encodeTextReplacing(longText, "GBK", out, replaced));
    EXPECT_EQ(out.size(), 2u * 199999 + 1);
    EXPECT_EQ(out[2 * 123456], '?');
}

// Temporary files of writes that were killed: removed at the first write into their folder
// (or by the start-up sweep) once they are a minute old; nothing else is touched.
TEST(TemporaryFiles, StaleOnesAreRemovedAtTheFirstWriteIntoTheFolder) {
    for (const char* name : {".record.txt.0123456789abcdef.quenlor-tmp", ".捕获数据.xlsx.fedcba9876543210.quenlor-tmp",
                             ".record.txt.tmp1234567890", ".a.tmp1"})
        EXPECT_TRUE(publicMethods::isTemporaryFileName(name)) << name;
    for (const char* name : {"record.txt", ".record.txt", ".record.txt.tmp", ".record.txt.tmp12345678901",
                             ".x.0123456789ABCDEF.quenlor-tmp", ".x.0123456789abcde.quenlor-tmp", "x.tmp123",
                             ".bashrc.tmpx1", ".tmp123", ".x.0123456789abcdef.quenlor-tmp~"})
        EXPECT_FALSE(publicMethods::isTemporaryFileName(name)) << name;

    TempDir dir;
    auto old = [&](const std::string& name) {
        writeBytes(dir / name, "torn");
        std::filesystem::last_write_time(dir / name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    };
    old(".record.txt.0123456789abcdef.quenlor-tmp");
    writeBytes(dir / "record.xlsx", "the target of the earlier form");
    old(".record.xlsx.tmp3141592653");
    old(".other.tmpl");         // not one of ours
    old(".download.tmp271828"); // the earlier form, but no "download" beside it: not ours
    old("notes.txt");
    writeBytes(dir / ".record.txt.aaaaaaaaaaaaaaaa.quenlor-tmp", "a write under way in another instance");
    std::filesystem::create_directory(dir / ".dir.bbbbbbbbbbbbbbbb.quenlor-tmp");
    const quenlor::diagnostics::Recorder diagnosticLines;
    ASSERT_TRUE(publicMethods::saveTextFile(dir / "record.txt", U"new"));
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names,
              (std::set<std::string>{"record.txt", "record.xlsx", ".other.tmpl", ".download.tmp271828", "notes.txt",
                                     ".record.txt.aaaaaaaaaaaaaaaa.quenlor-tmp", ".dir.bbbbbbbbbbbbbbbb.quenlor-tmp"}));
    // The sweep by itself, with no age limit, takes the young one too.
    EXPECT_EQ(publicMethods::removeStaleTemporaryFiles(dir.path(), std::chrono::seconds(0)), 1);
    EXPECT_EQ(publicMethods::removeStaleTemporaryFiles(dir / "missing"), 0);
}

TEST(KeepCopy, KeepsTheContentAndNeverReplaces) {
    TempDir dir;
    writeBytes(dir / "a.txt", "first");
    ASSERT_TRUE(publicMethods::keepCopy(dir / "a.txt", dir / "b.txt"));
    ASSERT_TRUE(publicMethods::saveTextFile(dir / "a.txt", U"second"));
    EXPECT_EQ(readBytes(dir / "b.txt"), "first") << "replacing the file leaves the copy";
    EXPECT_FALSE(publicMethods::keepCopy(dir / "a.txt", dir / "b.txt"));
    EXPECT_EQ(readBytes(dir / "b.txt"), "first");
    EXPECT_FALSE(publicMethods::keepCopy(dir / "missing.txt", dir / "c.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "c.txt"));
    EXPECT_EQ(publicMethods::modificationStamp(dir / "missing.txt"), "");
    EXPECT_EQ(publicMethods::modificationStamp(dir / "a.txt").size(), 15u);
}

TEST(GetTextfileContent, BomCrLfAndEmpty) {
    TempDir dir;
    writeBytes(dir / "bom.txt", "\xEF\xBB\xBFhello\r\nworld\rend");
    EXPECT_EQ(publicMethods::getTextfileContent(dir / "bom.txt"), U"hello\nworld\nend");
    writeBytes(dir / "empty.txt", "");
    EXPECT_EQ(publicMethods::getTextfileContent(dir / "empty.txt"), U"");
    writeBytes(dir / "ascii.txt", "plain ascii text\n");
    EXPECT_EQ(publicMethods::getTextfileContent(dir / "ascii.txt"), U"plain ascii text\n");
}

TEST(GetTextfileContent, InvalidBytesFallBackToUtf8WithoutThem) {
    TempDir dir;
    // Valid UTF-8 Chinese with stray bytes that no legacy encoding makes sense of.
    writeBytes(dir / "bad.txt", "中文\xFF\xFE\xFD内容\x80");
    std::u32string got = publicMethods::getTextfileContent(dir / "bad.txt");
    EXPECT_EQ(got, U"中文内容");
}

TEST(GetTextfileContent, MissingFileThrows) {
    TempDir dir;
    EXPECT_THROW(publicMethods::getTextfileContent(dir / "none.txt"), std::runtime_error);
}

TEST(OpenWebPage, OnlyWebAddressesAreHandedOn) {
    for (const char32_t* ok : {U"http://a.example/x", U"https://pan.example/s/1", U"FTP://host/f"})
        EXPECT_TRUE(publicMethods::isWebAddress(ok)) << text::toUtf8(ok);
    for (const char32_t* bad : {U"file:///etc/passwd", U"/usr/bin/xterm", U"javascript:alert(1)", U"calc.exe",
                                U"http://", U"https://a b", U"mailto:x@y"})
        EXPECT_FALSE(publicMethods::isWebAddress(bad)) << text::toUtf8(bad);
    EXPECT_FALSE(publicMethods::openWebPage(U"/bin/sh"));
}

TEST(OpenFile, RefusesMissingFile) {
    TempDir dir;
    EXPECT_FALSE(publicMethods::openFile(dir / "missing.txt"));
}

} // namespace

// Messages show paths with the system's separators, whatever wrote them.
TEST(DisplayPath, NativeSeparatorsInUtf8) {
    const std::filesystem::path mixed(u8"Z:/tmp/数据 文件夹\\导出 GBK.txt");
#ifdef _WIN32
    EXPECT_EQ(publicMethods::displayPath(mixed), "Z:\\tmp\\数据 文件夹\\导出 GBK.txt");
#else
    EXPECT_EQ(publicMethods::displayPath(mixed), "Z:/tmp/数据 文件夹\\导出 GBK.txt");
#endif
    EXPECT_EQ(publicMethods::displayPath(std::filesystem::path(u8"记录.txt")), "记录.txt");
}
