// Export formats and auto-save.
#include "common/casetable.h"
#include "linkcapture/casekeys.h"
#include "common/tempdir.h"
#include "linkcapture/export.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <set>
#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <chrono>
#include <ctime>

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
    AutoSaver saver(dir.path());
    EXPECT_FALSE(saver.saveLinks({row(1, U"L", U"", U"", U"t")}).written);
    EXPECT_EQ(readBytes(dir / "record.xlsx" / "inside"), "x");
    EXPECT_TRUE(strayFiles(dir.path(), {"record.xlsx"}).empty());
    EXPECT_FALSE(saveLinksWorkbook(dir / "no" / "such" / "folder.xlsx", {row(1, U"L", U"", U"", U"t")}));
}

// A value longer than a cell holds is cut in the workbook, and the writer says how many;
// the text export keeps it whole.
TEST(Workbook, LongValuesAreCountedWhenCutAndKeptWholeInText) {
    TempDir dir;
    const std::u32string longLink = U"https://pan.example/s/" + std::u32string(40000, U'链');
    const std::vector<LinkRow> rows = {
        row(1, longLink, U"abcd", std::u32string(publicMethods::INT_MAX_CELL_CHARS, U'备'), U"t"),
        row(2, U"https://short/", U"", U"", std::u32string(50000, U'类'))};
    std::size_t cut = 99;
    ASSERT_TRUE(saveLinksWorkbook(dir / "a.xlsx", rows, &cut));
    EXPECT_EQ(cut, 2u) << "the link and the type; a remark of exactly the limit is whole";
    ASSERT_TRUE(saveLinksWorkbook(dir / "b.xlsx", {row(1, U"L", U"", U"", U"t")}, &cut));
    EXPECT_EQ(cut, 0u);
    EXPECT_NE(linksToText(rows).find(longLink), std::u32string::npos);
}

TEST(AutoSave, EmptyLinkTableLeavesRecordXlsxUntouched) {
    TempDir dir;
    writeBytes(dir / "record.xlsx", "previous workbook");
    AutoSaver saver(dir.path());
    auto r = saver.save(0, U"text is not used in link mode", {}, "UTF-8");
    EXPECT_TRUE(r.written);
    EXPECT_TRUE(r.keptCopy.empty());
    EXPECT_EQ(readBytes(dir / "record.xlsx"), "previous workbook");
    EXPECT_FALSE(std::filesystem::exists(dir / "record.txt"));
    EXPECT_TRUE(strayFiles(dir.path(), {"record.xlsx"}).empty()) << "nothing kept before a write";
}

TEST(AutoSave, EmptyTextBoxCreatesNoRecordTxt) {
    TempDir dir;
    AutoSaver saver(dir.path());
    EXPECT_TRUE(saver.save(1, U"", {row(1, U"L", U"", U"", U"t")}, "UTF-8").written);
    EXPECT_FALSE(std::filesystem::exists(dir / "record.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "record.xlsx")) << "text mode writes no workbook";
}

TEST(AutoSave, LinkModeWritesRecordXlsx) {
    TempDir dir;
    AutoSaver saver(dir.path());
    auto r = saver.save(0, U"", {row(1, U"L", U"", U"", U"t")}, "UTF-8");
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.file, dir / "record.xlsx");
    EXPECT_EQ(readBytes(dir / "record.xlsx").substr(0, 2), "PK");
}

TEST(AutoSave, RecordTxtInGbkAndUtf16WithFinalBreak) {
    TempDir dir;
    AutoSaver saver(dir.path());
    ASSERT_TRUE(saver.saveText(U"第一章\n正文", "GBK").written);
    EXPECT_EQ(readBytes(dir / "record.txt"), "\xB5\xDA\xD2\xBB\xD5\xC2\r\n\xD5\xFD\xCE\xC4\r\n");
    ASSERT_TRUE(saver.saveText(U"章\nA", "UTF-16").written);
    EXPECT_EQ(readBytes(dir / "record.txt"), std::string("\xFF\xFE\xE0\x7A\r\0\n\0A\0\r\0\n\0", 14));
}

// In a narrow encoding auto-save writes what it can: "?" for each character the encoding
// cannot hold, named once per run; later saves keep working.
TEST(AutoSave, NarrowEncodingWritesQuestionMarksAndSaysSoOnce) {
    TempDir dir;
    AutoSaver saver(dir.path());
    auto first = saver.saveText(U"价格€5 😀©€", "GBK");
    ASSERT_TRUE(first.written);
    EXPECT_EQ(first.replaced, U"😀©");
    EXPECT_EQ(readBytes(dir / "record.txt"), "\xBC\xDB\xB8\xF1\x80"
                                             "5 ??\x80\r\n")
        << "GBK holds the euro sign (0x80)";
    auto second = saver.saveText(U"价格€5 😀©€\n第二章", "GBK");
    ASSERT_TRUE(second.written);
    EXPECT_TRUE(second.replaced.empty()) << "said once per run";
    EXPECT_EQ(readBytes(dir / "record.txt"), "\xBC\xDB\xB8\xF1\x80"
                                             "5 ??\x80\r\n\xB5\xDA\xB6\xFE\xD5\xC2\r\n");
    auto gb2312 = AutoSaver(dir.path()).saveText(U"価€A", "GB2312");
    ASSERT_TRUE(gb2312.written);
    EXPECT_EQ(gb2312.replaced, U"価€");
    // The user's own export still refuses such text.
    EXPECT_FALSE(publicMethods::saveTextFile(dir / "export.txt", U"😀", "GBK"));
}

#ifndef _WIN32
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
        AutoSaver saver(dir.path());
        const bool text = saver.saveText(U"new text", "UTF-8").written;
        const bool links = saver.saveLinks({row(1, U"L", U"", U"", U"t")}).written;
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
#endif

namespace {

// Sets a file's modification time to a local date and time.
void setModified(const std::filesystem::path& p, int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    std::error_code ec;
    std::filesystem::last_write_time(p, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)),
                                     ec);
    ASSERT_FALSE(ec) << ec.message();
}

} // namespace

// The first auto-save of a run keeps the file an earlier run left, under its own time;
// later saves of the run replace the file.
TEST(AutoSave, TheFirstSaveOfARunKeepsTheEarlierRecord) {
    TempDir dir;
    writeBytes(dir / "record.txt", "yesterday's 228 chapters");
    setModified(dir / "record.txt", 2026, 12, 23, 21, 5, 9);
    writeBytes(dir / "record.xlsx", "yesterday's workbook");
    setModified(dir / "record.xlsx", 2026, 12, 22, 8, 0, 0);
    AutoSaver saver(dir.path());
    auto first = saver.saveText(U"今天第一章", "UTF-8");
    ASSERT_TRUE(first.written);
    EXPECT_EQ(first.keptCopy, dir / "record-20261223-210509.txt");
    EXPECT_EQ(readBytes(dir / "record-20261223-210509.txt"), "yesterday's 228 chapters");
    EXPECT_EQ(readBytes(dir / "record.txt"), "今天第一章\r\n");
    auto second = saver.saveText(U"今天第一章\n第二章", "UTF-8");
    EXPECT_TRUE(second.keptCopy.empty()) << "within a run the file is replaced";
    EXPECT_EQ(readBytes(dir / "record-20261223-210509.txt"), "yesterday's 228 chapters");

    auto links = saver.saveLinks({row(1, U"L", U"", U"", U"t")});
    EXPECT_EQ(links.keptCopy, dir / "record-20261222-080000.xlsx") << "each file once";
    EXPECT_EQ(readBytes(dir / "record-20261222-080000.xlsx"), "yesterday's workbook");
    EXPECT_TRUE(saver.saveLinks({row(1, U"L", U"", U"", U"t")}).keptCopy.empty());
    EXPECT_TRUE(strayFiles(dir.path(),
                           {"record.txt", "record.xlsx", "record-20261223-210509.txt", "record-20261222-080000.xlsx"})
                    .empty());

    // The next run keeps this run's record in turn.
    AutoSaver next(dir.path());
    EXPECT_FALSE(next.saveText(U"明天", "UTF-8").keptCopy.empty());
    EXPECT_EQ(keptRecords(dir / "record.txt").size(), 2u);
}

// An earlier run's record that cannot be kept is not replaced: the save is not made (and
// says so), and a later save, once the copy can be made, keeps it and writes.
TEST(AutoSave, AnEarlierRecordThatCannotBeKeptIsNotReplaced) {
    TempDir dir;
    writeBytes(dir / "record.txt", "yesterday");
    setModified(dir / "record.txt", 2026, 12, 23, 21, 5, 9);
    // Every name the copy could take holds something else.
    std::vector<std::filesystem::path> blockers;
    for (int n = 1; n <= 99; ++n) {
        blockers.push_back(dir /
                           ("record-20261223-210509" + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".txt"));
        writeBytes(blockers.back(), "other " + std::to_string(n));
    }
    AutoSaver saver(dir.path());
    const quenlor::diagnostics::Recorder diagnosticLines;
    auto report = saver.saveText(U"today", "UTF-8");
    EXPECT_FALSE(report.written);
    EXPECT_TRUE(report.notKept);
    EXPECT_EQ(readBytes(dir / "record.txt"), "yesterday");
    for (const auto& b : blockers) std::filesystem::remove(b);
    report = saver.saveText(U"today", "UTF-8");
    EXPECT_TRUE(report.written);
    EXPECT_EQ(report.keptCopy, dir / "record-20261223-210509.txt");
    EXPECT_EQ(readBytes(report.keptCopy), "yesterday");
    EXPECT_EQ(readBytes(dir / "record.txt"), "today\r\n");
}

// Twenty copies are kept: the 21st drops the oldest. A copy that another file already holds
// the name of gets a number; one that holds the same content is not made twice.
TEST(AutoSave, TheNewestTwentyCopiesAreKept) {
    TempDir dir;
    for (int day = 1; day <= 20; ++day) {
        const auto p = dir / ("record-202612" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-120000.txt");
        writeBytes(p, "day " + std::to_string(day));
    }
    writeBytes(dir / "record-notes.txt", "not a kept copy");
    writeBytes(dir / "record.txt", "day 21");
    setModified(dir / "record.txt", 2026, 12, 21, 12, 0, 0);
    ASSERT_TRUE(AutoSaver(dir.path()).saveText(U"day 22", "UTF-8").written);
    auto kept = keptRecords(dir / "record.txt");
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.front().filename(), "record-20261202-120000.txt") << "the oldest went";
    EXPECT_EQ(kept.back().filename(), "record-20261221-120000.txt");
    EXPECT_EQ(readBytes(dir / "record-notes.txt"), "not a kept copy");

    // Same time, other content: a numbered name.
    writeBytes(dir / "record.txt", "also at noon on the 21st");
    setModified(dir / "record.txt", 2026, 12, 21, 12, 0, 0);
    EXPECT_EQ(keepEarlierRecord(dir / "record.txt"), dir / "record-20261221-120000-2.txt");
    EXPECT_EQ(keepEarlierRecord(dir / "record.txt"), dir / "record-20261221-120000-2.txt") << "not twice";
    kept = keptRecords(dir / "record.txt");
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.back().filename(), "record-20261221-120000-2.txt");
    EXPECT_EQ(kept.front().filename(), "record-20261203-120000.txt");
}
