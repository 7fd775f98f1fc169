// What the window does to keep the captures: record.txt grows by what changed and follows an
// undo, a copy too large or a step whose result is too large is refused with its message,
// a failed save names its cause, and captures that could not be saved are offered a place
// elsewhere at close.
#include "fixture.h"

#include "base/outputcap.h"
#include "base/textrecord.h"
#include "common/smalldisk.h"
#include "linkcapture/export.h"
#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "textcapture/textbox.h"
#include "textcapture/textpanel.h"
#include "transform/stagepanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace quenlor;
using namespace quenlor::test;

namespace {

namespace fs = std::filesystem;

std::string recordOf(const std::u32string& text) {
    std::string out;
    std::u32string replaced;
    publicMethods::encodeTextReplacing(text + U"\n", "UTF-8", out, replaced);
    return out;
}

void useCustomRule(main& w, const QString& expression) {
    RulePanel* rules = w.linkPanel()->rulePanel();
    rules->ctrl_comboScreen->setCurrentIndex(rules->ctrl_comboScreen->count() - 1);
    rules->onChangeScreen();
    rules->ctrl_entryExpression->setText(expression);
}

QPushButton* undoButton(main& w) { return w.textPanel()->findChild<QPushButton*>(QStringLiteral("ctrl_butUndo")); }

// A shown window on the fixture's folder with a tab chosen (0 links with a custom rule for
// pan.example, 1 text).
struct AutoSave : ::testing::Test {
    ShellFixture f;
    std::unique_ptr<main> window;

    main& open(int tab) {
        window = std::make_unique<main>(f.deps());
        window->show();
        useCustomRule(*window, QStringLiteral("https://pan.example/s/*"));
        window->tabs()->setCurrentIndex(tab);
        return *window;
    }
    void TearDown() override {
        if (window) window->close();
    }
};

// Every capture leaves record.txt holding the box's text and a line break; "撤消" takes the
// undone chapter out of it at once, the last one too.
TEST_F(AutoSave, UndoRewritesTheRecord) {
    main& w = open(1);
    w.handleMethod(U"第一章");
    w.handleMethod(U"第二章");
    w.handleMethod(U"第三章");
    EXPECT_EQ(readBytes(f.dir / "record.txt"), recordOf(U"第一章第二章第三章"));
    undoButton(w)->click();
    EXPECT_EQ(readBytes(f.dir / "record.txt"), recordOf(U"第一章第二章"));
    w.handleMethod(U"新的第三章");
    EXPECT_EQ(readBytes(f.dir / "record.txt"), recordOf(U"第一章第二章新的第三章"));
    for (int k = 0; k < 3; ++k) undoButton(w)->click();
    EXPECT_TRUE(w.textPanel()->isEmpty());
    EXPECT_EQ(readBytes(f.dir / "record.txt"), "") << "the undone chapters are gone from the record";
}

// After the first save of a run record.txt is written where it changed, not rewritten: the
// same file grows, and a megabyte line without breaks is saved as it was captured.
TEST_F(AutoSave, TheRecordGrowsInPlace) {
    main& w = open(1);
    w.handleMethod(U"第一章");
#ifndef _WIN32
    struct stat first {};
    ASSERT_EQ(::stat((f.dir / "record.txt").c_str(), &first), 0);
#endif
    const std::u32string line(1 << 20, U'a');
    w.handleMethod(line);
    for (int k = 0; k < 20; ++k) w.handleMethod(U"短章" + std::u32string(1, U'0' + k % 10));
    EXPECT_EQ(readBytes(f.dir / "record.txt"), recordOf(w.textPanel()->collectedText()));
    EXPECT_NE(w.textPanel()->collectedText().find(line), std::u32string::npos);
#ifndef _WIN32
    struct stat now {};
    ASSERT_EQ(::stat((f.dir / "record.txt").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, first.st_ino);
#endif
}

// A save of an earlier run cut short is mended when the window starts, before that record
// is kept beside the new one.
TEST_F(AutoSave, ATornRecordIsMendedAtStart) {
    writeBytes(f.dir / "record.txt", "第一章\r\n第二");
    writeBytes(publicMethods::TextRecord::stateFile(f.dir / "record.txt"), "size 19\nend 0d0a\nkeep 9\nclose 0d0a\n");
    main& w = open(1);
    EXPECT_EQ(readBytes(f.dir / "record.txt"), "第一章\r\n");
    w.handleMethod(U"新的一章");
    const auto kept = linkcapture::keptRecords(f.dir / "record.txt");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readBytes(kept[0]), "第一章\r\n");
}

// A copy of more than MAX_CAPTURE_CHARS characters is refused with a message about its size
// in both modes, before any rule or step works on it; the next copy is captured as usual.
TEST_F(AutoSave, ACopyTooLargeIsRefusedBySize) {
    main& w = open(0);
    const std::u32string huge(main::MAX_CAPTURE_CHARS + 1, U'a');
    for (int tab : {0, 1}) {
        w.tabs()->setCurrentIndex(tab);
        w.handleMethod(huge);
        EXPECT_EQ(statusText(w.statusLine()),
                  QStringLiteral("已放弃本次捕获：剪切板中的文本有1201万字，超过了可以捕获的1200万字！"));
    }
    EXPECT_TRUE(w.textPanel()->isEmpty());
    EXPECT_EQ(w.linkPanel()->rowCount(), 0);
    EXPECT_FALSE(fs::exists(f.dir / "record.txt"));
    w.handleMethod(U"一段文字");
    EXPECT_EQ(w.textPanel()->collectedText(), U"一段文字");
}

// A step whose result would pass the output cap gives the capture up with its message in
// both modes (a small cap here; the program's own is 64 Mi characters).
TEST_F(AutoSave, AStepPastTheOutputCapGivesTheCaptureUp) {
    main& w = open(0);
    auto* order = w.stagePanel()->findChild<QComboBox*>(QStringLiteral("ctrl_comboReplaceOrder"));
    auto* find = w.stagePanel()->findChild<QComboBox*>(QStringLiteral("ctrl_comboFind"));
    auto* with = w.stagePanel()->findChild<QComboBox*>(QStringLiteral("ctrl_comboReplace"));
    ASSERT_TRUE(order && find && with);
    with->setCurrentText(QStringLiteral("xxxxxxxxxx"));
    find->setCurrentText(QStringLiteral("s"));
    const text::OutputCapScope cap(200, 2);
    for (int moment : {1, 2}) {
        order->setCurrentIndex(moment);
        for (int tab : {0, 1}) {
            SCOPED_TRACE(moment * 10 + tab);
            w.tabs()->setCurrentIndex(tab);
            w.handleMethod(U"https://pan.example/s/" + std::u32string(30, U's'));
            EXPECT_EQ(statusText(w.statusLine()), QStringLiteral("查找内容“s”的替换结果超过200字，已放弃本次捕获！"));
        }
    }
    EXPECT_TRUE(w.textPanel()->isEmpty());
    EXPECT_EQ(w.linkPanel()->rowCount(), 0);

    // Forty links, each replaced far below the cap, make together more than the capture's
    // input may give (2 x 960 characters here).
    w.tabs()->setCurrentIndex(0);
    order->setCurrentIndex(2);
    with->setCurrentText(QString(30, u'x'));
    std::u32string links;
    for (int k = 0; k < 40; ++k) links += U"https://pan.example/s/" + std::u32string(1, U'a' + k % 26) + U"\n";
    w.handleMethod(links);
    EXPECT_EQ(statusText(w.statusLine()), QStringLiteral("查找内容“s”的替换结果超过1920字，已放弃本次捕获！"));
    EXPECT_EQ(w.linkPanel()->rowCount(), 0);
    with->setCurrentText(QStringLiteral("x"));
    w.handleMethod(links);
    EXPECT_EQ(w.linkPanel()->rowCount(), 40) << "within the cap the capture is made";
}

#ifndef _WIN32
// On a full disk the message names the cause; closing then offers to save the captures
// elsewhere (here: no, then cancel, then yes with a place that works); once there is room
// again a later capture saves everything.
TEST_F(AutoSave, AFullDiskIsNamedAndClosingOffersAnotherPlace) {
    SmallDisk disk(1 << 20);
    if (!disk.ok()) GTEST_SKIP() << "mounting a small disk needs root";
    MainDeps deps = f.deps();
    deps.folders = ProgramFolders::portable(disk.path());
    {
        main w(deps);
        w.show();
        w.tabs()->setCurrentIndex(1);
        w.handleMethod(U"第一章");
        ASSERT_EQ(readBytes(disk / "record.txt"), recordOf(U"第一章"));
        disk.fill();
        w.handleMethod(std::u32string(200000, U'字'));
        EXPECT_TRUE(
            statusText(w.statusLine()).endsWith(QStringLiteral("无法写入“record.txt”（磁盘空间不足），自动保存失败！")))
            << statusText(w.statusLine()).toStdString();
        EXPECT_EQ(readBytes(disk / "record.txt"), recordOf(U"第一章")) << "the record stays whole";

        // Cancel keeps the window open; yes with a cancelled dialog asks again.
        f.asker.answers = {Answer::Cancel};
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(f.asker.asked.size(), 1u);
        EXPECT_EQ(
            f.asker.asked[0].text,
            QStringLiteral("捕获到的文本未能自动保存（磁盘空间不足），关闭程序后将会丢失。\n是否另存到其他位置？"));
        f.asker.answers = {Answer::Yes, Answer::Yes};
        f.asker.savePaths = {QString(), QString::fromStdString((f.dir / "另存.txt").string())};
        ASSERT_TRUE(w.close());
        EXPECT_EQ(readBytes(f.dir / "另存.txt"), text::toUtf8(U"第一章" + std::u32string(200000, U'字')));
    }
    {
        // A later capture tries again: with room on the disk it saves, and closing asks nothing.
        fs::remove(disk / "filler");
        main w(deps);
        w.show();
        w.tabs()->setCurrentIndex(1);
        w.handleMethod(U"第二章");
        disk.fill();
        w.handleMethod(U"第三章");
        fs::remove(disk / "filler");
        w.handleMethod(U"第四章");
        EXPECT_EQ(readBytes(disk / "record.txt"), recordOf(U"第二章第三章第四章"));
        f.asker.asked.clear();
        ASSERT_TRUE(w.close());
        EXPECT_TRUE(f.asker.asked.empty());
    }
}
#endif

} // namespace
