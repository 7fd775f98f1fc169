// The program's own copies on the real platform and its real clipboard: Ctrl+C in the
// text box and in a cell of the link table while listening is not captured, and the next
// copy made by another program is. Run on X11 (Xvfb) and under Wine; skipped where the
// factory reaches no system clipboard.
#include "base/strings.h"
#include "clipboard/listenerlog.h"
#include "common/tempdir.h"
#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "shell/mainwindow.h"
#include "shell/owncopy.h"
#include "textcapture/textbox.h"
#include "textcapture/textpanel.h"
#include "ui/asker.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

#ifdef _WIN32
#include "clipboard/access.h"
#include "clipboard/win32/win32backend.h"

#include <thread>
#else
#include <cstdio>
#include <cstdlib>
#endif

#include <mutex>
#include <string>
#include <vector>

using namespace quenlor;
using namespace quenlor::test;

namespace {

bool spinUntil(const std::function<bool()>& cond, int limitMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Another program copies the text.
void copyElsewhere(const std::string& utf8) {
#ifdef _WIN32
    std::thread([&] {
        clipboard::Win32Backend other;
        ASSERT_TRUE(clipboard::setClipboard(other, text::fromUtf8(utf8)));
    }).join();
#else
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string cmd = wayland && *wayland ? "wl-copy >/dev/null 2>&1" : "xclip -selection clipboard -i >/dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "w");
    ASSERT_TRUE(p);
    std::fwrite(utf8.data(), 1, utf8.size(), p);
    ASSERT_EQ(0, pclose(p));
#endif
}

// Ctrl+C as the keyboard gives it to the focused widget.
void pressCopy(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QCoreApplication::sendEvent(target, &release);
}

struct Window {
    TempDir dir;
    ScriptedAsker asker;
    ListenerLog log;
    std::mutex m;
    std::vector<std::u32string> dispatched;
    std::unique_ptr<main> w;
    Window() {
        MainDeps d;
        d.folders = dir.folders();
        d.asker = &asker;
        d.listenerObserver = log.observer();
        d.onDispatch = [this](const std::u32string& t) {
            std::lock_guard l(m);
            dispatched.push_back(t);
        };
        w = std::make_unique<main>(std::move(d));
    }
    // The listener's steps, for a failure's message.
    std::string describe() {
        std::string out;
        for (const auto& e : log.events())
            out += std::to_string(e.kind) + (e.result.ok ? " ok " : " failed ") + text::toUtf8(e.result.text) +
                   (e.queued ? " queued" : "") + "\n";
        return out;
    }
    std::vector<std::u32string> seen() {
        std::lock_guard l(m);
        return dispatched;
    }
    // Waits until the listener has read this text, and says which side knew it for the
    // program's own: the listener's backend (the owner) or the window (Qt's clipboard).
    bool listenerRead(const std::u32string& text) {
        bool queued = false;
        bool read = spinUntil([&] {
            for (const auto& e : log.events())
                if (e.kind == clipboard::ListenerEvent::Read && e.result.ok && e.result.text == text) {
                    queued = e.queued;
                    return true;
                }
            return false;
        });
        if (read) std::printf("own copy recognised by %s\n", queued ? "the window (Qt's clipboard)" : "the backend");
        return read;
    }
};

} // namespace

TEST(OwnCopies, CtrlCInTheTextBoxAndTheLinkTableIsNotCaptured) {
    if (!clipboard::createBackend()->isSystemClipboard()) GTEST_SKIP() << "no system clipboard here";
    Window win;
    main& w = *win.w;
    w.show();
    // Something to copy in each tab, captured before listening.
    w.tabs()->setCurrentIndex(1);
    w.handleMethod(U"第一章 正文");
    w.tabs()->setCurrentIndex(0);
    w.linkPanel()->rulePanel()->ctrl_entryExpression->setText(QStringLiteral("https://pan.example/s/*"));
    w.handleMethod(U"https://pan.example/s/abc123");
    ASSERT_EQ(1, w.linkPanel()->rowCount());
    const std::size_t before = win.seen().size();

    copyElsewhere("listening starts");
    w.start(0);
    ASSERT_TRUE(win.log.waitFor(clipboard::ListenerEvent::FirstRead));

    // Ctrl+C on the whole text box.
    w.tabs()->setCurrentIndex(1);
    TextBox* box = w.textPanel()->textBox();
    box->setFocus();
    box->selectAll();
    pressCopy(box);
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::clipboard()->text() == QStringLiteral("第一章 正文"); }))
        << "Ctrl+C did not copy";
    ASSERT_TRUE(win.listenerRead(U"第一章 正文")) << "the listener did not see the copy";
    // The window's own check (for a clipboard watched by another way than Qt's, as on a
    // Wayland desktop with the window on XWayland) knows it as well.
    EXPECT_TRUE(isOwnQtCopy(U"第一章 正文", false));
    EXPECT_FALSE(isOwnQtCopy(U"别的文字", false));
    copyElsewhere("外部复制一");
    ASSERT_TRUE(spinUntil([&] { return win.seen().size() > before; })) << win.describe();
    EXPECT_EQ(U"外部复制一", win.seen().back());
#ifndef _WIN32
    // (Under Wine Qt goes on claiming a copy that another writer replaced; the window
    // does not ask Qt there: the Windows backend names every owner.)
    EXPECT_FALSE(isOwnQtCopy(U"第一章 正文", false)) << "Qt's clipboard still claims it";
#endif

    // Ctrl+C on the link cell of the table.
    w.tabs()->setCurrentIndex(0);
    QTreeWidget* table = w.linkPanel()->table();
    table->setFocus();
    table->setCurrentItem(table->topLevelItem(0), 1);
    pressCopy(table);
    ASSERT_TRUE(spinUntil([&] {
        return QGuiApplication::clipboard()->text() == QStringLiteral("https://pan.example/s/abc123");
    })) << "Ctrl+C did not copy the cell";
    ASSERT_TRUE(win.listenerRead(U"https://pan.example/s/abc123")) << "the listener did not see the copy";
    copyElsewhere("外部复制二");
    ASSERT_TRUE(spinUntil([&] { return win.seen().size() > before + 1; }));
    const std::vector<std::u32string> seen = win.seen();
    EXPECT_EQ((std::vector<std::u32string>{U"外部复制一", U"外部复制二"}),
              std::vector<std::u32string>(seen.begin() + static_cast<std::ptrdiff_t>(before), seen.end()));
    EXPECT_EQ(1, w.linkPanel()->rowCount()) << "the copied cell came back as a row";
    w.stop(0);
}

// The platform is the real one (QT_QPA_PLATFORM as the test names it); without its
// display the test is skipped (exit 77).
int main(int argc, char** argv) {
#ifndef _WIN32
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const char* needs = platform.startsWith("wayland") ? "WAYLAND_DISPLAY" : "DISPLAY";
    if (const char* d = std::getenv(needs); !d || !*d) {
        std::printf("SKIPPED: no %s for the %s platform\n", needs, platform.isEmpty() ? "xcb" : platform.data());
        return 77;
    }
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
