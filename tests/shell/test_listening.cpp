// Listening in the window: copies made while the GUI thread is busy wait in the queue
// and are dispatched in order; overflow is told; a stop drops the rest; auto-save of a
// burst is written when it is over.
#include "fixture.h"

#include "textcapture/textpanel.h"

#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace quenlor;
using namespace quenlor::test;

namespace {

std::u32string numbered(int i) {
    std::string n = std::to_string(i);
    return U"第" + std::u32string(n.begin(), n.end()) + U"段";
}

// Copies n texts as another program would, each once the listener has read the one
// before, without running the event loop (the GUI thread is busy meanwhile).
void copyWhileBusy(ShellFixture& f, int first, int n) {
    for (int i = first; i < first + n; ++i) {
        int before = f.clip.readCount();
        f.clip.putText(numbered(i));
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (f.clip.readCount() == before) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the listener did not read copy " << i;
            std::this_thread::yield();
        }
    }
}

// Shows the window on the text tab and starts listening; the listener's first read (what
// is on the clipboard already) is over when this returns.
void listenOnTheTextTab(ShellFixture& f, main& w) {
    const std::size_t before = f.log.count(clipboard::ListenerEvent::FirstRead);
    w.show();
    w.tabs()->setCurrentIndex(1);
    w.start(1);
    ASSERT_TRUE(f.listening(before + 1));
}

std::vector<std::u32string> numberedRange(int first, int n) {
    std::vector<std::u32string> v;
    for (int i = first; i < first + n; ++i) v.push_back(numbered(i));
    return v;
}

std::string recordTxt(const ShellFixture& f) {
    return std::filesystem::exists(f.dir / "record.txt") ? readBytes(f.dir / "record.txt") : std::string();
}

} // namespace

TEST(Listening, BurstWhileTheWindowIsBusyIsDispatchedInOrderAndSaved) {
    ShellFixture f;
    main w(f.deps());
    listenOnTheTextTab(f, w);
    copyWhileBusy(f, 0, 200);
    ASSERT_TRUE(spinUntil([&] { return f.seen().size() >= 200; }, 20000));
    EXPECT_EQ(numberedRange(0, 200), f.seen());
    EXPECT_EQ(200, w.textPanel()->textCounter());
    // Auto-save writes the whole burst once it is over.
    EXPECT_TRUE(spinUntil([&] { return recordTxt(f).find(text::toUtf8(numbered(199))) != std::string::npos; }));
    EXPECT_TRUE(statusText(w.statusLine()).startsWith(QStringLiteral("已成功追加")))
        << statusText(w.statusLine()).toStdString();
    w.stop(0);
}

TEST(Listening, OverflowIsToldOnTheStatusLine) {
    ShellFixture f;
    MainDeps d = f.deps();
    d.queueLimits.entries = 3;
    main w(std::move(d));
    listenOnTheTextTab(f, w);
    copyWhileBusy(f, 0, 5);
    ASSERT_TRUE(spinUntil([&] { return f.seen().size() >= 3; }));
    const std::string told = "处！ 剪切板变化过快，有][Empha1:2][plain:次复制来不及处理，未能捕获！]";
    EXPECT_TRUE(spinUntil([&] { return statusRuns(w.statusLine()).ends_with(told); })) << statusRuns(w.statusLine());
    EXPECT_EQ(numberedRange(0, 3), f.seen());
    // The next burst starts counting afresh.
    copyWhileBusy(f, 5, 2);
    ASSERT_TRUE(spinUntil([&] { return f.seen().size() >= 5; }));
    drainEvents();
    EXPECT_EQ(std::string::npos, statusText(w.statusLine()).toStdString().find("变化过快"));
    w.stop(0);
}

// "停止" in the middle of a burst: what was dispatched stays (and is saved), nothing
// after the stop is dispatched.
TEST(Listening, StopDuringABurstDeliversNothingAfterIt) {
    ShellFixture f;
    main w(f.deps());
    listenOnTheTextTab(f, w);
    copyWhileBusy(f, 0, 100);
    ASSERT_TRUE(spinUntil([&] { return f.seen().size() >= 5; }));
    w.toolButton(QStringLiteral("停止"))->click();
    std::size_t dispatched = f.seen().size();
    ASSERT_LT(dispatched, 100u) << "the burst was over before the stop";
    f.clip.putText(U"after the stop");
    drainEvents(); // the stopped listener has ended: nothing can come
    EXPECT_EQ(dispatched, f.seen().size());
    EXPECT_EQ(numberedRange(0, static_cast<int>(dispatched)), f.seen());
    EXPECT_EQ(QStringLiteral("已对系统剪切板停止监听！"), statusText(w.statusLine()));
    // Auto-save held back within the burst was written at the stop.
    std::string saved = recordTxt(f);
    EXPECT_NE(std::string::npos, saved.find(text::toUtf8(numbered(static_cast<int>(dispatched) - 1))));
    EXPECT_EQ(std::string::npos, saved.find(text::toUtf8(numbered(static_cast<int>(dispatched)))));
}

// Closing in the middle of a burst writes what was dispatched.
TEST(Listening, CloseDuringABurstSavesWhatWasDispatched) {
    ShellFixture f;
    main w(f.deps());
    listenOnTheTextTab(f, w);
    copyWhileBusy(f, 0, 50);
    ASSERT_TRUE(spinUntil([&] { return f.seen().size() >= 3; }));
    w.close();
    std::size_t dispatched = f.seen().size();
    EXPECT_NE(std::string::npos, recordTxt(f).find(text::toUtf8(numbered(static_cast<int>(dispatched) - 1))));
    drainEvents();
    EXPECT_EQ(dispatched, f.seen().size());
}

// The program's own write pauses listening; copies queued before it are still
// dispatched, the written text is not.
TEST(Listening, OwnWriteKeepsTheCopiesQueuedBeforeIt) {
    ShellFixture f;
    main w(f.deps());
    listenOnTheTextTab(f, w);
    copyWhileBusy(f, 0, 5);
    // The last copy is in the queue before the write stops the listener (a read still
    // under way at a stop is given up with it).
    ASSERT_TRUE(f.queued(5));
    ASSERT_TRUE(w.writeClipboard(U"程序自己复制的"));
    ASSERT_TRUE(spinUntil([&] { return f.seen().size() >= 5; }));
    ASSERT_TRUE(f.listening(2));
    copyWhileBusy(f, 5, 1);
    ASSERT_TRUE(spinUntil([&] { return f.seen().size() >= 6; }));
    drainEvents();
    EXPECT_EQ(numberedRange(0, 6), f.seen());
    w.stop(0);
}

// A queue that never runs empty does not hold auto-save back for more than about a second.
TEST(Listening, AutoSaveOfALongBurstIsNotHeldBackForLong) {
    ShellFixture f;
    f.extra = [](const std::u32string&) { QThread::msleep(5); }; // dispatches slower than the copies
    main w(f.deps());
    listenOnTheTextTab(f, w);
    std::atomic<bool> copying{true};
    std::thread other([&] {
        for (int i = 0; copying; ++i) {
            f.clip.putText(numbered(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(spinUntil([&] { return !f.seen().empty(); }));
    QElapsedTimer t;
    t.start();
    bool saved = spinUntil([&] { return std::filesystem::exists(f.dir / "record.txt"); }, 3000);
    qint64 took = t.elapsed();
    copying = false;
    other.join();
    EXPECT_TRUE(saved);
    EXPECT_LT(took, 2500); // the hold-back is 1 s; the bound leaves room for a loaded machine
    w.stop(0);
}

// Where no system clipboard can be reached, listening does not start: the message and a
// line saying why; "复制" reports a failure, "捕获" says it cannot read.
TEST(Listening, WithoutASystemClipboardListeningDoesNotStart) {
    ShellFixture f;
    f.clip.setSystemClipboard(false); // what the factory gives when nothing can be reached
    MainDeps d = f.deps();
    d.probeSession = [] {
        return clipboard::Session{.platformBuilt = true, .waylandNamed = true, .waylandReached = true};
    };
    main w(std::move(d));
    w.show();
    w.toolButton(QStringLiteral("开始"))->click();
    EXPECT_FALSE(w.isListening());
    EXPECT_EQ(QStringLiteral("Quenlor    \u2014\u2014V1.0.0 "), w.windowTitle());
    EXPECT_EQ(0, w.iconMode());
    EXPECT_EQ("[plain:无法访问系统剪切板，][Empha1:未能开始监听][plain:！\n原因：Wayland 桌面未提供 data-control，"
              "也没有可用的 X 显示（XWayland）。]",
              statusRuns(w.statusLine()));
    EXPECT_FALSE(w.writeClipboard(U"无处可写"));
    w.capture();
    EXPECT_FALSE(w.captureInFlight());
    EXPECT_TRUE(statusText(w.statusLine()).startsWith(QStringLiteral("无法访问系统剪切板，未能捕获！")));
}

// The clipboard's connection lost while listening: listening stops, the title says so,
// the status line names the cause, and no empty capture is dispatched. "开始" listens
// again once it is back.
TEST(Listening, ALostConnectionStopsListeningWithItsMessage) {
    ShellFixture f;
    f.clip.putText(U"before");
    ListenerLog& log = f.log;
    main w(f.deps());
    w.show();
    w.start(1);
    f.clip.setConnected(false);
    ASSERT_TRUE(spinUntil([&] { return !w.isListening(); }));
    EXPECT_EQ(QStringLiteral("Quenlor    \u2014\u2014V1.0.0 【监听已中断】"), w.windowTitle());
    EXPECT_EQ(0, w.iconMode());
    EXPECT_TRUE(w.toolButton(QStringLiteral("捕获"))->isEnabled());
    EXPECT_TRUE(statusText(w.statusLine()).startsWith(QStringLiteral("与系统剪切板的连接已断开")))
        << statusText(w.statusLine()).toStdString();
    EXPECT_TRUE(statusText(w.statusLine()).contains(QStringLiteral("已停止监听")));
    EXPECT_TRUE(f.seen().empty()) << "a lost connection is no capture";

    f.clip.setConnected(true);
    const std::size_t first = log.count(clipboard::ListenerEvent::FirstRead);
    w.toolButton(QStringLiteral("开始"))->click();
    EXPECT_TRUE(w.isListening());
    ASSERT_TRUE(log.waitFor(clipboard::ListenerEvent::FirstRead, first + 1));
    EXPECT_EQ(QStringLiteral("Quenlor    \u2014\u2014V1.0.0 【监听中】"), w.windowTitle());
    f.clip.putText(U"back again");
    ASSERT_TRUE(spinUntil([&] { return f.saw(U"back again"); }));
    w.stop(0);
}

// A copy made by the program itself (its own window owns the clipboard) is not captured.
TEST(Listening, TheProgramsOwnCopiesAreNotCaptured) {
    ShellFixture f;
    ListenerLog& log = f.log;
    main w(f.deps());
    listenOnTheTextTab(f, w);
    ASSERT_TRUE(log.waitFor(clipboard::ListenerEvent::FirstRead));
    const std::size_t reads = log.count(clipboard::ListenerEvent::Read);
    f.clip.putOwnText(U"在本程序里复制的");
    ASSERT_TRUE(log.waitFor(clipboard::ListenerEvent::Read, reads + 1));
    f.clip.putText(U"在别的程序里复制的");
    ASSERT_TRUE(spinUntil([&] { return !f.seen().empty(); }));
    EXPECT_EQ(std::vector<std::u32string>{U"在别的程序里复制的"}, f.seen());
    w.stop(0);
}

// "捕获" reads off the GUI thread: while an owner that never answers holds the read, the
// window goes on handling events; the failed read says so instead of "no text".
TEST(Listening, OneShotCaptureReadsOffTheGuiThreadAndNamesAFailedRead) {
    ShellFixture f;
    f.clip.putText(U"held");
    f.clip.setStalled(true);
    main w(f.deps());
    w.show();
    w.toolButton(QStringLiteral("捕获"))->click();
    ASSERT_TRUE(f.clip.waitForStalledReads(1, std::chrono::seconds(30)));
    EXPECT_TRUE(w.captureInFlight());
    EXPECT_FALSE(w.toolButton(QStringLiteral("捕获"))->isEnabled());
    bool handled = false;
    QTimer::singleShot(0, &w, [&] { handled = true; });
    ASSERT_TRUE(spinUntil([&] { return handled; })) << "the window did not answer during the read";
    EXPECT_TRUE(w.captureInFlight()) << "the read was over before the event was handled";
    ASSERT_TRUE(spinUntil([&] { return !w.captureInFlight(); }));
    EXPECT_TRUE(f.seen().empty());
    EXPECT_TRUE(statusText(w.statusLine()).startsWith(QStringLiteral("剪切板被其他程序占用或无响应")))
        << statusText(w.statusLine()).toStdString();
    EXPECT_TRUE(w.toolButton(QStringLiteral("捕获"))->isEnabled());
    f.clip.setStalled(false);
    ASSERT_TRUE(captureAndWait(w));
    EXPECT_EQ(std::vector<std::u32string>{U"held"}, f.seen());
}
