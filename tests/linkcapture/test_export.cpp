// Export formats and auto-save.
#include "common/casetable.h"
#include "linkcapture/casekeys.h"
#include "common/tempdir.h"
#include "linkcapture/export.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quenlor;
using namespace quenlor::linkcapture;
using quenlor::test::readBytes;
using quenlor::test::TempDir;
using quenlor::test::writeBytes;

namespace {

std::string utf8(const std::u32string& s) { return text::toUtf8(s); }

LinkRow row(long long index, std::u32string link, std::u32string code, std::u32string remarks, std::u32string type) {
    return {index, std::move(link), std::move(code), std::move(remarks), std::move(type)};
}

// Files in a folder other than the given ones (leftover temporary files).
std::vector<std::string> strayFiles(const std::filesystem::path& folder, std::set<std::string> expected) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (!expected.count(e.path().filename().string())) out.push_back(e.path().filename().string());
    return out;
}

} // namespace

TEST(TextExport, BlocksOfOneRow) {
    for (const auto& c : test::loadCases(test::dataFile("export_text.cases"), test::casekeys::exportText)) {
        const LinkRow r = row(c.integer("index", 0), c.u32("link"), c.u32("code"), c.u32("remarks"), c.u32("type"));
        EXPECT_EQ(utf8(linksToText({r})), c.at("expect"));
    }
}

TEST(TextExport, BlocksJoinedByOneBreakWithoutFinalBreak) {
    const auto t = linksToText({row(1, U"A", U"", U"", U"r"), row(2, U"B", U"c", U"", U"r")});
    const std::u32string dashes(20, U'\u2014');
    EXPECT_EQ(t, U"1.【r】\nA\n" + dashes + U"\n2.【r】\nB\n提取码：c\n" + dashes);
    EXPECT_EQ(linksToText({}), U"");
}

TEST(HtmlExport, TemplateWithTwoRowsOneWithCode) {
    const std::u32string tmpl = U"A[@LOOP->]<tr><td>[@INDEX]</td><td>[@CODE]</td></tr>[@<-LOOP]Z";
    const auto page = buildHtmlPage(tmpl, {row(1, U"L1", U"k9", U"", U"t"), row(2, U"L2", U"", U"", U"t")});
    ASSERT_TRUE(page);
    EXPECT_EQ(utf8(*page), "A\n<tr><td>1</td><td><span class=\"STYLE2\">k9 <input type=\"button\" value=\"复制\" "
                           "onClick=\"copyToClip('k9')\"></td></tr>\n<tr><td>2</td><td></td></tr>Z");
}

TEST(HtmlExport, EveryMarkerOfTheRowFilledHeadAndTailKeptAsWritten) {
    const std::u32string tmpl =
        U"<h1>[@LINK]</h1>[@LOOP->][@INDEX]|[@LINK]|[@LINK]|[@NOTE]|[@TYPE][@<-LOOP][@TYPE][@LOOP->]";
    const auto page = buildHtmlPage(tmpl, {row(12, U"https://x/y", U"", U"备注", U"规则")});
    ASSERT_TRUE(page);
    EXPECT_EQ(utf8(*page), "<h1>[@LINK]</h1>\n12|https://x/y|https://x/y|备注|规则[@TYPE][@LOOP->]");
}

TEST(HtmlExport, NoRowsGiveHeadAndTail) {
    EXPECT_EQ(buildHtmlPage(U"H[@LOOP->]r[@<-LOOP]T", {}), std::u32string(U"HT"));
}

TEST(HtmlExport, TemplateWithoutBothLoopMarkersIsRefused) {
    for (std::u32string t : {U"no markers", U"A[@LOOP->]B", U"A[@<-LOOP]B", U"A[@<-LOOP]B[@LOOP->]C"}) {
        SCOPED_TRACE(utf8(t));
        EXPECT_FALSE(splitTemplate(t));
        EXPECT_FALSE(buildHtmlPage(t, {row(1, U"L", U"", U"", U"t")}));
    }
    auto parts = splitTemplate(U"h[@LOOP->]r1[@LOOP->]r2[@<-LOOP]t[@<-LOOP]");
    ASSERT_TRUE(parts) << "cut at the first of each marker";
    EXPECT_EQ(parts->head, U"h");
    EXPECT_EQ(parts->row, U"r1[@LOOP->]r2");
    EXPECT_EQ(parts->tail, U"t[@<-LOOP]");
}

TEST(HtmlExport, EscapesOfInsertedValues) {
    for (const auto& c :
         test::loadCases(test::dataFile("export_escape.cases"), {.required = {"value", "html", "script"}})) {
        EXPECT_EQ(utf8(escapeHtml(c.u32("value"))), c.at("html"));
        EXPECT_EQ(utf8(escapeScriptString(c.u32("value"))), c.at("script"));
    }
}

TEST(HtmlExport, CapturedMarkupCannotEnterThePage) {
    const LinkRow evil = row(1, U"https://x/\"><script>alert(1)</script>", U"a');alert(2);//",
                             U"<img src=x onerror=alert(3)>", U"<b>t</b>");
    const auto filled = utf8(fillTemplateRow(U"<a href=\"[@LINK]\">[@LINK]</a>[@CODE][@NOTE][@TYPE]", evil));
    EXPECT_EQ(filled.find("<script"), std::string::npos);
    EXPECT_EQ(filled.find("<img"), std::string::npos);
    EXPECT_EQ(filled.find("<b>"), std::string::npos);
    EXPECT_NE(filled.find("copyToClip('a\\x27);alert(2);//')"), std::string::npos) << filled;
}

TEST(HtmlExport, ValuesHoldingMarkerTextAreNotFilledAgain) {
    const auto filled = fillTemplateRow(U"[@LINK]/[@CODE]/[@TYPE]", row(1, U"x[@TYPE]", U"", U"", U"T[@INDEX]"));
    EXPECT_EQ(filled, U"x[@TYPE]//T[@INDEX]");
}

TEST(HtmlExport, PageDeclaresTheEncodingItIsWrittenIn) {
    const std::u32string head = U"<head><meta charset=\"UTF-8\"><title>t</title></head>";
    EXPECT_EQ(declareCharset(head, "GBK"), U"<head><meta charset=\"GBK\"><title>t</title></head>");
    EXPECT_EQ(declareCharset(U"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", "BIG5"),
              U"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=BIG5\">");
    EXPECT_EQ(declareCharset(U"<p>no declaration</p>", "GBK"), U"<p>no declaration</p>");
    EXPECT_EQ(declareCharset(U"<body>charset=utf-8", "GBK"), U"<body>charset=utf-8") << "only the head counts";
    const auto page = buildHtmlPage(head + U"[@LOOP->]r[@<-LOOP]", {row(1, U"L", U"", U"", U"t")}, "GB18030");
    ASSERT_TRUE(page);
    EXPECT_NE(page->find(U"charset=\"GB18030\""), std::u32string::npos);
}

TEST(Workbook, RowsAreHeaderThenTable) {
    const auto rows = workbookRows({row(3, U"L", U"c", U"r", U"t")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::get<std::u32string>(rows[0][0]), U"序号");
    EXPECT_EQ(std::get<std::u32string>(rows[0][4]), U"类型");
    EXPECT_EQ(std::get<long long>(rows[1][0]), 3);
    EXPECT_EQ(std::get<std::u32string>(rows[1][1]), U"L");
}

TEST(Workbook, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const auto target = dir / "links.xlsx";
    writeBytes(target, "old content");
    ASSERT_TRUE(saveLinksWorkbook(target, {row(1, U"https://a/", U"", U"", U"自定义")}));
    const auto bytes = readBytes(target);
    EXPECT_EQ(bytes.substr(0, 2), "PK") << "a zip container";
    EXPECT_TRUE(strayFiles(dir.path(), {"links.xlsx"}).empty());
}

TEST(Workbook, UnwritableTargetReportsFailureAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::filesystem::create_directory(dir / "record.xlsx");
    writeBytes(dir / "record.xlsx" / "inside", "x");
    EXPECT_FALSE(autoSaveLinks(dir.path(), {row(1, U"L", U"", U"", U"t")}));
    EXPECT_EQ(readBytes(dir / "record.xlsx" / "inside"), "x");
    EXPECT_TRUE(strayFiles(dir.path(), {"record.xlsx"}).empty());
    EXPECT_FALSE(saveLinksWorkbook(dir / "no" / "such" / "folder.xlsx", {row(1, U"L", U"", U"", U"t")}));
}

TEST(AutoSave, EmptyLinkTableLeavesRecordXlsxUntouched) {
    TempDir dir;
    writeBytes(dir / "record.xlsx", "previous workbook");
    EXPECT_TRUE(autoSaveCaptureDatas(dir.path(), 0, U"text is not used in link mode", {}, "UTF-8"));
    EXPECT_EQ(readBytes(dir / "record.xlsx"), "previous workbook");
    EXPECT_FALSE(std::filesystem::exists(dir / "record.txt"));
}

TEST(AutoSave, EmptyTextBoxCreatesNoRecordTxt) {
    TempDir dir;
    EXPECT_TRUE(autoSaveCaptureDatas(dir.path(), 1, U"", {row(1, U"L", U"", U"", U"t")}, "UTF-8"));
    EXPECT_FALSE(std::filesystem::exists(dir / "record.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "record.xlsx")) << "text mode writes no workbook";
}

TEST(AutoSave, LinkModeWritesRecordXlsx) {
    TempDir dir;
    EXPECT_TRUE(autoSaveCaptureDatas(dir.path(), 0, U"", {row(1, U"L", U"", U"", U"t")}, "UTF-8"));
    EXPECT_EQ(readBytes(dir / "record.xlsx").substr(0, 2), "PK");
}

TEST(AutoSave, RecordTxtInGbkAndUtf16WithFinalBreak) {
    TempDir dir;
    ASSERT_TRUE(autoSaveText(dir.path(), U"第一章\n正文", "GBK"));
    EXPECT_EQ(readBytes(dir / "record.txt"), "\xB5\xDA\xD2\xBB\xD5\xC2\r\n\xD5\xFD\xCE\xC4\r\n");
    ASSERT_TRUE(autoSaveText(dir.path(), U"章\nA", "UTF-16"));
    EXPECT_EQ(readBytes(dir / "record.txt"), std::string("\xFF\xFE\xE0\x7A\r\0\n\0A\0\r\0\n\0", 14));
}

TEST(AutoSave, UnrepresentableTextKeepsTheOldRecord) {
    TempDir dir;
    writeBytes(dir / "record.txt", "old record");
    EXPECT_FALSE(autoSaveText(dir.path(), U"€ sign", "GB2312"));
    EXPECT_EQ(readBytes(dir / "record.txt"), "old record");
    EXPECT_TRUE(strayFiles(dir.path(), {"record.txt"}).empty());
}

// A read-only folder, written by an unprivileged user (root would ignore the mode).
TEST(AutoSave, ReadOnlyFolderLeavesBothRecordsWholeAndReportsIt) {
    TempDir dir;
    writeBytes(dir / "record.txt", "old text");
    writeBytes(dir / "record.xlsx", "old workbook");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (uid == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no unprivileged user to write as";
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::getuid() == 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(3);
        const bool text = autoSaveText(dir.path(), U"new text", "UTF-8");
        const bool links = autoSaveLinks(dir.path(), {row(1, U"L", U"", U"", U"t")});
        ::_exit((text ? 1 : 0) | (links ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both writes report failure";
    EXPECT_EQ(readBytes(dir / "record.txt"), "old text");
    EXPECT_EQ(readBytes(dir / "record.xlsx"), "old workbook");
    EXPECT_TRUE(strayFiles(dir.path(), {"record.txt", "record.xlsx"}).empty());
}
