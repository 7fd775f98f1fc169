// The export commands: dialogs, files written, status messages and the " 打开 " button.
#include "common/events.h"
#include "common/fakehost.h"
#include "common/openrecorder.h"
#include "common/tempdir.h"
#include "linkcapture/exportactions.h"
#include "base/files.h"
#include "ui/launch.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace quenlor;
using quenlor::linkcapture::LinkRow;
using quenlor::test::FakeHost;
using quenlor::test::OpenRecorder;
using quenlor::test::readBytes;
using quenlor::test::TempDir;
using quenlor::test::writeBytes;

namespace {

const std::vector<LinkRow> kRows = {
    {1, U"https://pan.example.com/s/1a", U"x7y8", U"第一章", U"网盘"},
    {2, U"https://b.example/\"><script>document.title='pwned'</script>", U"", U"", U"自定义"},
};

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

void installTemplate(const TempDir& dir, const std::string& content) {
    std::filesystem::create_directories(dir / "images");
    writeBytes(dir / "images" / "Template.html", content);
}

} // namespace

TEST(ExportDialog, ThreeKindsWithTitlesNamesAndFilters) {
    TempDir dir;
    FakeHost host(dir.path());
    struct Expect {
        const char* title;
        const char* name;
        QStringList filters;
    };
    const Expect expect[] = {
        {"保存为文本文件", "捕获数据.txt", {"文本文件 (*.txt)", "所有文件 (*.*)"}},
        {"保存为Excel文档", "捕获数据.xlsx", {"Excel 文档 (*.xlsx *.xls)", "所有文件 (*.*)"}},
        {"保存为网页文件", "捕获数据.htm", {"页面文件 (*.html *.htm)", "所有文件 (*.*)"}},
    };
    for (int kind = 0; kind < 3; ++kind) {
        host.scripted.savePaths.push_back(QStringLiteral("/chosen/name-without-extension"));
        EXPECT_EQ(getExportFilepath(host, nullptr, kind), std::filesystem::path("/chosen/name-without-extension"))
            << "no extension is added";
        ASSERT_EQ(host.scripted.saveCalls.size(), static_cast<size_t>(kind + 1));
        const auto& call = host.scripted.saveCalls.back();
        EXPECT_EQ(call.title, QString::fromUtf8(expect[kind].title));
        // The data folder: the folder last used (/chosen) does not exist.
        EXPECT_EQ(
            call.suggestedName,
            q(dir.path() / std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(expect[kind].name)))));
        EXPECT_EQ(call.filters, expect[kind].filters);
    }
    EXPECT_TRUE(getExportFilepath(host, nullptr, 0).empty()) << "cancelled";
}

// The save dialog starts in the folder of the last export while it exists.
TEST(ExportDialog, StartsInTheFolderLastUsed) {
    TempDir dir;
    FakeHost host(dir.path());
    const auto used = dir.path() / u8"导出";
    std::filesystem::create_directory(used);
    host.scripted.savePaths.push_back(q(used / "links.txt"));
    ASSERT_FALSE(getExportFilepath(host, nullptr, 0).empty());
    EXPECT_EQ(host.lastExportFolder, used);
    host.scripted.savePaths.push_back(q(used / "links.xlsx"));
    getExportFilepath(host, nullptr, 1);
    EXPECT_EQ(host.scripted.saveCalls.back().suggestedName, q(used / u8"捕获数据.xlsx"));
    std::filesystem::remove_all(used);
    getExportFilepath(host, nullptr, 2);
    EXPECT_EQ(host.scripted.saveCalls.back().suggestedName, q(dir.path() / u8"捕获数据.htm"))
        << "gone: the data folder";
}

TEST(ExportActions, EmptyTableAsksNothing) {
    TempDir dir;
    installTemplate(dir, "[@LOOP->]r[@<-LOOP]");
    FakeHost host(dir.path());
    for (auto* fn : {&export2Text, &saveExcelFile, &export2HTML}) {
        host.statuses.clear();
        fn(host, nullptr, {});
        EXPECT_EQ(host.last(), QStringLiteral("未发现存在捕获的链接！"));
        EXPECT_FALSE(host.embedded);
    }
    EXPECT_TRUE(host.scripted.saveCalls.empty());
}

TEST(ExportActions, CancelledDialogWritesAndSaysNothing) {
    TempDir dir;
    installTemplate(dir, "[@LOOP->]r[@<-LOOP]");
    FakeHost host(dir.path());
    export2Text(host, nullptr, kRows);
    saveExcelFile(host, nullptr, kRows);
    export2HTML(host, nullptr, kRows);
    EXPECT_EQ(host.scripted.saveCalls.size(), 3u);
    EXPECT_TRUE(host.statuses.empty());
}

TEST(ExportActions, TextExportWritesBlocksAndOffersToOpenTheFile) {
    TempDir dir;
    OpenRecorder recorder(dir);
    FakeHost host(dir.path());
    const auto out = dir.path() / u8"导出"; // a Chinese name (char8_t: UTF-8 on every system)
    host.scripted.savePaths.push_back(q(out));
    export2Text(host, nullptr, {kRows[0]});
    EXPECT_EQ(readBytes(out), "1.【网盘】\r\nhttps://pan.example.com/s/1a\r\n提取码：x7y8\r\n备注：第一章\r\n"
                              "————————————————————");
    EXPECT_EQ(host.last(), QStringLiteral("已成功将链接导出到“@2%1@2”文件中！").arg(q(out)));
    auto* button = qobject_cast<QPushButton*>(host.embedded.get());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral(" 打开 "));
    EXPECT_EQ(button->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(button->font().pointSize(), 9);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("#0000EE")));
    button->click();
    EXPECT_EQ(recorder.opened(), std::filesystem::absolute(out).string() + "\n");
}

// The " 打开 " after an export with a launcher that fails: the status line says so and the
// file's path goes on the clipboard.
TEST(ExportActions, OpeningTheExportWithAFailingLauncherIsReported) {
    TempDir dir;
    const OpenRecorder failing(dir, 1, "failing");
    FakeHost host(dir.path());
    const auto out = dir.path() / "links.txt";
    host.scripted.savePaths.push_back(q(out));
    export2Text(host, nullptr, {kRows[0]});
    auto* button = qobject_cast<QPushButton*>(host.embedded.get());
    ASSERT_TRUE(button);
    setLaunchGrace(std::chrono::hours(1)); // only the launcher's end decides
    button->click();
    test::runEventsUntil([&] { return !host.statuses.back().embedded; });
    setLaunchGrace(LAUNCH_GRACE);
    EXPECT_EQ(host.last(), QStringLiteral("@1未能打开文件@1“@2%1@2”（%3 返回 1），文件路径已复制到剪切板。")
                               .arg(q(out), QString::fromStdString(failing.command)));
    ASSERT_FALSE(host.clipboard.empty());
    EXPECT_EQ(host.clipboard.back(), q(out).toStdU32String());
    EXPECT_EQ(failing.opened(), std::filesystem::absolute(out).string() + "\n");
}

// Qt's save dialog names the file with forward slashes on Windows too; the messages show it
// with the system's own separators, as the About window shows the data folder.
TEST(ExportActions, MessagesShowNativeSeparators) {
    TempDir dir;
    FakeHost host(dir.path());
    const auto out = dir.path() / u8"导出 GBK.txt";
    host.scripted.savePaths.push_back(QDir::fromNativeSeparators(q(out)));
    host.scripted.savePaths.push_back(QDir::fromNativeSeparators(q(dir.path() / u8"无此文件夹" / "a.txt")));
    export2Text(host, nullptr, {kRows[0]});
    EXPECT_EQ(host.last(), QStringLiteral("已成功将链接导出到“@2%1@2”文件中！").arg(QDir::toNativeSeparators(q(out))));
    export2Text(host, nullptr, {kRows[0]});
    EXPECT_TRUE(host.last().contains(QDir::toNativeSeparators(q(dir.path() / u8"无此文件夹" / "a.txt"))))
        << host.last().toStdString();
#ifdef _WIN32
    EXPECT_FALSE(host.last().contains(QLatin1Char('/'))) << host.last().toStdString();
#endif
}

TEST(ExportActions, WorkbookExport) {
    TempDir dir;
    FakeHost host(dir.path());
    const auto out = dir / "links.xlsx";
    host.scripted.savePaths.push_back(q(out));
    saveExcelFile(host, nullptr, kRows);
    EXPECT_EQ(readBytes(out).substr(0, 2), "PK");
    EXPECT_EQ(host.last(), QStringLiteral("已成功将链接导出到“@2%1@2”文件中！").arg(q(out)));
    EXPECT_TRUE(qobject_cast<QPushButton*>(host.embedded.get()));
}

TEST(ExportActions, MissingTemplateIsReportedBeforeAnyDialog) {
    TempDir dir;
    FakeHost host(dir.path());
    host.scripted.savePaths.push_back(q(dir / "page.htm"));
    export2HTML(host, nullptr, kRows);
    EXPECT_TRUE(host.scripted.saveCalls.empty());
    EXPECT_EQ(host.last(),
              QStringLiteral("未发现网页模板文件：“@2%1@2”").arg(q(dir.path() / "images" / "Template.html")));
    EXPECT_FALSE(std::filesystem::exists(dir / "page.htm"));
}

TEST(ExportActions, TemplateWithoutLoopMarkersWritesNothing) {
    TempDir dir;
    installTemplate(dir, "<html>[@INDEX] only</html>");
    FakeHost host(dir.path());
    host.scripted.savePaths.push_back(q(dir / "page.htm"));
    export2HTML(host, nullptr, kRows);
    EXPECT_TRUE(host.last().contains(QStringLiteral("缺少循环标记"))) << host.last().toStdString();
    EXPECT_FALSE(host.embedded);
    EXPECT_FALSE(std::filesystem::exists(dir / "page.htm"));
}

TEST(ExportActions, PageFromTheShippedTemplate) {
    TempDir dir;
    installTemplate(dir, readBytes(std::filesystem::path(QUENLOR_IMAGES_DIR) / "Template.html"));
    FakeHost host(dir.path());
    host.options.textCode = "GBK";
    const auto out = dir / "page.htm";
    host.scripted.savePaths.push_back(q(out));
    export2HTML(host, nullptr, kRows);
    EXPECT_EQ(host.last(), QStringLiteral("已成功将链接导出到“@2%1@2”网页文件中！").arg(q(out)));
    const std::u32string page = publicMethods::getTextfileContent(out);
    const std::string utf8 = QString::fromStdU32String(page).toStdString();
    EXPECT_NE(utf8.find("charset=\"GBK\""), std::string::npos) << "the page names the encoding it is written in";
    EXPECT_NE(utf8.find("copyToClip('x7y8')"), std::string::npos);
    EXPECT_NE(utf8.find("&lt;script&gt;document.title=&#39;pwned&#39;&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(utf8.find("[@INDEX]</td>"), std::string::npos) << "row markers filled";
}

TEST(ExportActions, FailedWriteSaysSoAndKeepsTheOldFile) {
    TempDir dir;
    FakeHost host(dir.path());
    host.options.textCode = "GB2312";
    const auto out = dir / "old.txt";
    writeBytes(out, "previous export");
    host.scripted.savePaths.push_back(q(out));
    export2Text(host, nullptr, {{1, U"https://a.example/€", U"", U"", U"t"}});
    EXPECT_TRUE(host.last().startsWith(QStringLiteral("@1导出失败@1"))) << host.last().toStdString();
    EXPECT_FALSE(host.embedded);
    EXPECT_EQ(readBytes(out), "previous export");

    host.scripted.savePaths.push_back(q(dir / "no" / "folder.xlsx"));
    saveExcelFile(host, nullptr, kRows);
    EXPECT_TRUE(host.last().startsWith(QStringLiteral("@1导出失败@1"))) << host.last().toStdString();
    EXPECT_FALSE(host.embedded);
}
