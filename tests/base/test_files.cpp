#include "common/readonly.h"
#include "common/tempdir.h"
#include "base/files.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <iterator>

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
        ASSERT_TRUE(guard.ok()) << "the file system cannot protect the folder";
        EXPECT_FALSE(publicMethods::saveTextFile(dir / "keep.txt", U"new"));
    }
    EXPECT_EQ(readBytes(dir / "keep.txt"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no temporary file left behind";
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
