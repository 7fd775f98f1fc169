// The capture commands and the capture dispatch, with the listener delivering through
// the real event loop.
#include "fixture.h"
#include "linkcapture/export.h"

#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "transform/stagepanel.h"

#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "settings/database.h"
#include "textcapture/textpanel.h"
#include "base/diagnostics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <stdexcept>

using namespace quenlor;
using namespace quenlor::test;

TEST(Dispatch, CaptureReadsTheClipboardOnce) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    f.clip.putText(U"第一段\r\n第二段");
    w.toolButton(QStringLiteral("捕获"))->click();
    ASSERT_TRUE(spinUntil([&] { return !w.captureInFlight(); }));
    ASSERT_EQ(1u, f.seen().size());
    EXPECT_EQ(U"第一段\r\n第二段", f.seen()[0]); // taken exactly as the clipboard holds it
    EXPECT_FALSE(w.isListening());
}

TEST(Dispatch, ListenerDeliversChangesThroughTheEventLoop) {
    ShellFixture f;
    f.clip.putText(U"before");
    main w(f.deps());
    w.show();
    w.start(1);
    // What is on the clipboard when listening starts is not captured.
    ASSERT_TRUE(f.listening());
    drainEvents();
    EXPECT_TRUE(f.seen().empty());
    f.clip.putText(U"changed");
    ASSERT_TRUE(spinUntil([&] { return f.saw(U"changed"); }));
    // The same text again is not a change: the next text dispatched is the next copy.
    f.clip.putText(U"changed");
    f.clip.putText(U"next");
    ASSERT_TRUE(spinUntil([&] { return f.saw(U"next"); }));
    EXPECT_EQ((std::vector<std::u32string>{U"changed", U"next"}), f.seen());

    // A change noticed while the GUI thread is busy stays queued; stopping drops it.
    f.clip.putText(U"undelivered");
    ASSERT_TRUE(f.queued(3)); // no events processed: the request waits in the queue
    w.stop(0);
    drainEvents();
    EXPECT_FALSE(f.saw(U"undelivered"));
    EXPECT_FALSE(w.isListening());
}

TEST(Dispatch, FailureInsideOneDispatchKeepsListening) {
    ShellFixture f;
    f.extra = [](const std::u32string& t) {
        if (t == U"boom") throw std::runtime_error("broken\nrule");
    };
    main w(f.deps());
    w.show();
    w.start(1);
    ASSERT_TRUE(f.listening());
    const quenlor::diagnostics::Recorder diagnosticLines;
    f.clip.putText(U"boom");
    bool delivered = spinUntil([&] { return f.saw(U"boom"); });
    std::string out = diagnosticLines.text();
    ASSERT_TRUE(delivered);
    EXPECT_NE(std::string::npos, out.find("broken rule"));
    EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out; // one diagnostic line
    EXPECT_TRUE(w.isListening());
    EXPECT_EQ(QStringLiteral("Quenlor    \u2014\u2014V1.0.0 【监听中】"), w.windowTitle());
    f.clip.putText(U"after");
    EXPECT_TRUE(spinUntil([&] { return f.saw(U"after"); }));
    w.stop(0);
}

TEST(Dispatch, OwnClipboardWriteIsNotCaptured) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    w.start(1);
    ASSERT_TRUE(f.listening());
    EXPECT_TRUE(w.writeClipboard(U"提取码 abcd"));
    EXPECT_TRUE(w.isListening());
    EXPECT_EQ(QStringLiteral("Quenlor    \u2014\u2014V1.0.0 【监听中】"), w.windowTitle());
    ASSERT_TRUE(f.listening(2)); // the listener after the write
    EXPECT_EQ(U"提取码 abcd", clipboard::getClipboard(f.clip));
    // The silent pause wrote no message.
    EXPECT_EQ(QStringLiteral("已经开始对系统剪切板进行监听中！"), statusText(w.statusLine()));
    // The next text dispatched is another program's next copy.
    f.clip.putText(U"another program's");
    ASSERT_TRUE(spinUntil([&] { return f.saw(U"another program's"); }));
    EXPECT_EQ(std::vector<std::u32string>{U"another program's"}, f.seen());
    w.stop(0);
}

TEST(Dispatch, NewCaptureWithNothingCapturedAsksNothing) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    w.toolButton(QStringLiteral("新建"))->click();
    EXPECT_TRUE(f.asker.asked.empty());
}

// "新建" asks yes/no/cancel once text was captured; only yes clears.
TEST(Dispatch, NewCaptureAsksAndOnlyYesClears) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    w.tabs()->setCurrentIndex(1);
    w.handleMethod(U"一段文字");
    ASSERT_FALSE(w.textPanel()->isEmpty());
    for (Answer a : {Answer::No, Answer::Cancel}) {
        f.asker.answers.push_back(a);
        w.newCapture();
        EXPECT_FALSE(w.textPanel()->isEmpty());
    }
    f.asker.answers.push_back(Answer::Yes);
    w.newCapture();
    EXPECT_TRUE(w.textPanel()->isEmpty());
    EXPECT_EQ(0, w.textPanel()->textCounter());
    ASSERT_EQ(3u, f.asker.asked.size());
    EXPECT_EQ(QStringLiteral("新建捕获任务"), f.asker.asked[0].title);
    EXPECT_EQ(
        QStringLiteral("新建任务后原捕获的信息将全部丢失，是否真的要新建任务？\n建议将捕获到的信息导出到文件中。"),
        f.asker.asked[0].text);
}

TEST(Dispatch, AutoStartAndCaptureFirst) {
    ShellFixture f;
    ASSERT_TRUE(publicMethods::createTables(f.dir.db()));
    ASSERT_TRUE(publicMethods::updateDbSetup(f.dir.db(), "AutoStart", "1"));
    ASSERT_TRUE(publicMethods::updateDbSetup(f.dir.db(), "Capture", "1"));
    f.clip.putText(U"already there");
    main w(f.deps());
    w.show();
    ASSERT_TRUE(w.options().autoStart);
    EXPECT_TRUE(w.isListening());
    // Captured once at the start, and not again by the listener: the next text dispatched
    // is the next copy.
    ASSERT_TRUE(f.listening());
    ASSERT_TRUE(spinUntil([&] { return !w.captureInFlight(); }));
    f.clip.putText(U"next");
    ASSERT_TRUE(spinUntil([&] { return f.saw(U"next"); }));
    EXPECT_EQ((std::vector<std::u32string>{U"already there", U"next"}), f.seen());
    // A silent resumption captures nothing first.
    w.stop(0);
    w.start(0);
    EXPECT_FALSE(w.captureInFlight());
    ASSERT_TRUE(f.listening(2));
    f.clip.putText(U"after");
    ASSERT_TRUE(spinUntil([&] { return f.saw(U"after"); }));
    EXPECT_EQ((std::vector<std::u32string>{U"already there", U"next", U"after"}), f.seen());
    w.stop(0);
}

TEST(Dispatch, CloseEndsListening) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    w.start(1);
    w.close();
    EXPECT_FALSE(w.isListening());
    EXPECT_FALSE(w.isVisible());
}

TEST(Dispatch, AutoSaveFailureIsNoted) {
    ShellFixture f;
    // record.txt cannot be written: a folder holds its name.
    std::filesystem::create_directory(f.dir / "record.txt");
    main w(f.deps());
    w.show();
    w.tabs()->setCurrentIndex(1);
    const quenlor::diagnostics::Recorder diagnosticLines;
    w.handleMethod(U"要保存的文字");
    std::string out = diagnosticLines.text();
    ASSERT_FALSE(w.textPanel()->isEmpty());
    EXPECT_TRUE(statusText(w.statusLine()).endsWith(QStringLiteral("自动保存失败！")))
        << statusText(w.statusLine()).toStdString();
    EXPECT_FALSE(w.textPanel()->isEmpty()); // the capture itself stays
}

// The first auto-save of a run keeps the record an earlier run left and says so once; in a
// narrow encoding the characters it cannot hold are written as "?" and named once, and
// auto-save goes on working.
TEST(Dispatch, AutoSaveKeepsTheEarlierRecordAndWritesWhatTheEncodingHolds) {
    ShellFixture f;
    writeBytes(f.dir / "record.txt", "上一次的记录");
    ASSERT_TRUE(publicMethods::createTables(f.dir.db()));
    ASSERT_TRUE(publicMethods::updateDbSetup(f.dir.db(), "TextCode", "GBK"));
    main w(f.deps());
    w.show();
    w.tabs()->setCurrentIndex(1);
    w.handleMethod(U"第一章😀");
    QString status = statusText(w.statusLine());
    EXPECT_TRUE(status.contains(QStringLiteral("上次的记录已另存为“record-"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("“😀”无法以GBK编码保存"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("UTF-8或GB18030"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("自动保存失败")));
    const auto kept = linkcapture::keptRecords(f.dir / "record.txt");
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ("上一次的记录", readBytes(kept[0]));
    EXPECT_EQ("\xB5\xDA\xD2\xBB\xD5\xC2?\r\n", readBytes(f.dir / "record.txt"));

    w.handleMethod(U"第二章©");
    status = statusText(w.statusLine());
    EXPECT_TRUE(status.startsWith(QStringLiteral("已成功追加"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("上次的记录"))) << "said once";
    EXPECT_FALSE(status.contains(QStringLiteral("无法以GBK编码保存"))) << "said once per run";
    EXPECT_EQ(1u, linkcapture::keptRecords(f.dir / "record.txt").size());
    EXPECT_NE(std::string::npos, readBytes(f.dir / "record.txt").find("\xB5\xDA\xB6\xFE\xD5\xC2?"));
    EXPECT_EQ(U"第一章😀第二章©", w.textPanel()->collectedText()) << "the box keeps every character";
}

TEST(Dispatch, BranchesFollowTheSelectedTab) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    // Link mode with an empty expression: the dispatch ends with its message, nothing
    // is saved.
    w.handleMethod(U"https://example.org/a");
    EXPECT_EQ("[plain:表达式为][Empha2:空][plain:或填写不正确！]", statusRuns(w.statusLine()));
    EXPECT_FALSE(std::filesystem::exists(f.dir / "record.xlsx"));
    // Text mode: appended, reported and auto-saved.
    w.tabs()->setCurrentIndex(1);
    w.handleMethod(U"一段文字");
    ASSERT_FALSE(w.textPanel()->isEmpty());
    EXPECT_EQ(1, w.textPanel()->textCounter());
    EXPECT_TRUE(statusText(w.statusLine()).startsWith(QStringLiteral("已成功追加")))
        << statusText(w.statusLine()).toStdString();
    EXPECT_TRUE(std::filesystem::exists(f.dir / "record.txt"));
    EXPECT_EQ(0, w.linkPanel()->rowCount());
}

// Ticking or clearing "支持格式文本" while listening captures nothing: the unchanged
// clipboard is read again in the new form, and the next copy is captured in it.
TEST(Dispatch, FormatFlagFlipCapturesNothing) {
    ShellFixture f;
    f.clip.putHtml(clipboard::HtmlClipboard::EncodeFragment(U"<a href=\"x\">链接</a>"), U"链接");
    ListenerLog& log = f.log;
    main w(f.deps());
    w.show();
    w.start(0);
    ASSERT_TRUE(log.waitFor(clipboard::ListenerEvent::FirstRead));
    QCheckBox* formatted = nullptr;
    for (auto* c : w.stagePanel()->findChildren<QCheckBox*>())
        if (c->text() == QStringLiteral("支持格式文本")) formatted = c;
    ASSERT_NE(nullptr, formatted);
    std::size_t reads = log.count(clipboard::ListenerEvent::Read);
    formatted->setChecked(true); // the clipboard itself does not change
    ASSERT_TRUE(log.waitFor(clipboard::ListenerEvent::Read, reads + 1));
    EXPECT_TRUE(log.last(clipboard::ListenerEvent::Read).result.html);
    EXPECT_FALSE(log.last(clipboard::ListenerEvent::Read).queued);
    f.clip.putHtml(clipboard::HtmlClipboard::EncodeFragment(U"<b>新的</b>"), U"新的");
    ASSERT_TRUE(spinUntil([&] { return !f.seen().empty(); }));
    EXPECT_EQ(std::vector<std::u32string>{U"<b>新的</b>"}, f.seen());
    reads = log.count(clipboard::ListenerEvent::Read);
    formatted->setChecked(false);
    ASSERT_TRUE(log.waitFor(clipboard::ListenerEvent::Read, reads + 1));
    f.clip.putText(U"纯文本");
    ASSERT_TRUE(spinUntil([&] { return f.seen().size() >= 2; }));
    EXPECT_EQ((std::vector<std::u32string>{U"<b>新的</b>", U"纯文本"}), f.seen());
    w.stop(0);
}

// A fragment without any tag is still markup when it came from the clipboard's HTML
// entry: its references are decoded. The same characters read as plain text (no HTML
// entry offered, the formatted read falls back to the plain text) are kept as they are.
TEST(Dispatch, FormattedReadCleansTheHtmlFragmentButNotThePlainFallback) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    w.tabs()->setCurrentIndex(1);
    QCheckBox* formatted = nullptr;
    for (auto* c : w.stagePanel()->findChildren<QCheckBox*>())
        if (c->text() == QStringLiteral("支持格式文本")) formatted = c;
    ASSERT_NE(nullptr, formatted);
    formatted->setChecked(true);

    f.clip.putHtml(clipboard::HtmlClipboard::EncodeFragment(U"A&amp;B &lt;旁白&gt;"), U"A&B <旁白>");
    ASSERT_TRUE(captureAndWait(w));
    EXPECT_EQ(U"A&B <旁白>", w.textPanel()->collectedText());

    w.textPanel()->clearAll();
    ASSERT_TRUE(clipboard::setClipboard(f.clip, U"A&amp;B"));
    ASSERT_TRUE(captureAndWait(w));
    EXPECT_EQ(U"A&amp;B", w.textPanel()->collectedText());

    // The listener carries the same distinction through its queue.
    w.textPanel()->clearAll();
    w.start(0);
    ASSERT_TRUE(f.listening()); // the listener's first read takes what is there as its previous text
    f.clip.putHtml(clipboard::HtmlClipboard::EncodeFragment(U"C&amp;D"), U"C&D");
    ASSERT_TRUE(spinUntil([&] { return !w.textPanel()->isEmpty(); }));
    EXPECT_EQ(U"C&D", w.textPanel()->collectedText());
    w.stop(0);
}

// A capture whose stage entry is catastrophic is given up with a message naming the entry
// in either mode: nothing appended or saved, the entry not recorded in its history, and
// the next capture goes on as usual.
// A link search that reaches the match limit gives the capture up with its message, as the
// budget does: no row, no auto-save, and the next capture goes on.
TEST(Dispatch, LinkSearchThatReachesTheMatchLimitIsGivenUp) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    RulePanel* rules = w.linkPanel()->rulePanel();
    rules->ctrl_comboScreen->setCurrentIndex(rules->ctrl_comboScreen->count() - 1); // 【自定义规则】
    rules->ctrl_entryExpression->setText(QStringLiteral("http://[^ \\n]+|(a|aa)+x"));
    w.start(0);
    w.handleMethod(U"http://ok1.example/a\n" + std::u32string(100000, U'a') + U"\nhttp://ok2.example/b\n");
    EXPECT_EQ(QStringLiteral("已放弃本次捕获：筛选规则“自定义”匹配超出限制（单次匹配的步数超过上限）！"),
              statusText(w.statusLine()));
    EXPECT_EQ(0, w.linkPanel()->rowCount());
    EXPECT_FALSE(std::filesystem::exists(f.dir / "record.xlsx"));
    w.handleMethod(U"http://ok3.example/c");
    EXPECT_EQ(1, w.linkPanel()->rowCount());
    EXPECT_TRUE(w.isListening());
    w.stop(0);
}

TEST(Dispatch, CaptureThatRunsOutOfTimeIsGivenUp) {
    ShellFixture f;
    main w(f.deps());
    w.show();
    auto* order = w.stagePanel()->findChild<QComboBox*>(QStringLiteral("ctrl_comboFilterOrder"));
    auto* code = w.stagePanel()->findChild<QComboBox*>(QStringLiteral("ctrl_comboFilterCode"));
    ASSERT_TRUE(order && code);
    order->setCurrentIndex(1);
    code->setCurrentText(QStringLiteral("(.*)*x"));
    w.start(0);
    std::u32string text;
    for (int i = 0; i < 3000; ++i) text += U"aaaaaaaaaaaaaaaaaaaa\n";
    text += U"x";
    const QString message = QStringLiteral("已放弃本次捕获：干扰码(.*)*x匹配超出限制（用时超过0.8秒）！");
    for (int tab : {0, 1}) {
        w.tabs()->setCurrentIndex(tab);
        const auto t0 = std::chrono::steady_clock::now();
        w.handleMethod(text);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
        EXPECT_EQ(message, statusText(w.statusLine()));
    }
    EXPECT_TRUE(w.textPanel()->isEmpty());
    EXPECT_EQ(0, w.linkPanel()->rowCount());
    EXPECT_FALSE(std::filesystem::exists(f.dir / "record.txt"));
    EXPECT_FALSE(std::filesystem::exists(f.dir / "record.xlsx"));
    EXPECT_EQ(-1, code->findText(QStringLiteral("(.*)*x")));
    code->setCurrentText(QStringLiteral("#"));
    w.handleMethod(U"一段#文字");
    EXPECT_EQ(U"一段文字", w.textPanel()->collectedText());
    EXPECT_TRUE(w.isListening());
    w.stop(0);
}
