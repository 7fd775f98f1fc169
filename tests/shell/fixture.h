#pragma once
// A main window on the memory clipboard, with scripted answers and a temporary program
// folder.
#include "clipboard/listenerlog.h"
#include "clipboard/memory/memorybackend.h"
#include "common/tempdir.h"
#include "shell/mainwindow.h"
#include "ui/asker.h"
#include "ui/statusline.h"
#include "base/strings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextEdit>
#include <QThread>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

namespace quenlor::test {

inline void copyImages(const std::filesystem::path& folder) {
    std::filesystem::copy(QUENLOR_IMAGES_DIR, folder / "images", std::filesystem::copy_options::recursive);
}

// Runs the event loop until the condition holds or the limit passes.
inline bool spinUntil(const std::function<bool()>& cond, int limitMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
// Handles what the event loop holds now (queued calls), without waiting for more.
inline void drainEvents() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}
inline void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

inline QString statusText(const QTextEdit* e) { return e->toPlainText(); }

// "捕获" and its answer: the read runs on a thread of its own and comes back through the
// event loop.
inline bool captureAndWait(main& w) {
    w.capture();
    return spinUntil([&] { return !w.captureInFlight(); });
}

// The status line as "plain|Empha1|Empha2:text" runs.
inline std::string statusRuns(const QTextEdit* e) {
    std::string out;
    for (const auto& r : publicMethods::readRuns(e))
        out += "[" + std::string(markup::styleName(r.style)) + ":" + text::toUtf8(r.text) + "]";
    return out;
}

struct ShellFixture {
    ShellFixture() { clip.setSystemClipboard(true); }
    TempDir dir;
    // Stands for the system clipboard: the window listens to it.
    clipboard::MemoryBackend clip;
    ScriptedAsker asker;
    std::mutex m;
    std::vector<std::u32string> dispatched; // texts that reached the dispatch
    std::function<void(const std::u32string&)> extra;
    // Every listener's steps, to wait for ("the first read is done") instead of time.
    ListenerLog log;

    MainDeps deps(std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
        MainDeps d;
        d.folders = dir.folders();
        // Every backend the window makes is a handle on the same memory clipboard, as every
        // connection of a real program reads the same system clipboard.
        d.backendFactory = [this] { return clip.connect(); };
        d.asker = &asker;
        d.pollInterval = interval;
        d.listenerObserver = log.observer();
        d.onDispatch = [this](const std::u32string& t) {
            {
                std::lock_guard l(m);
                dispatched.push_back(t);
            }
            if (extra) extra(t);
        };
        return d;
    }
    std::vector<std::u32string> seen() {
        std::lock_guard l(m);
        return dispatched;
    }
    // Waits until the n-th listener (counting from the fixture's start) has done its first read.
    bool listening(std::size_t n = 1) { return log.waitFor(clipboard::ListenerEvent::FirstRead, n); }
    // Waits until n texts in all went into a listener's queue (the GUI thread need not run).
    bool queued(std::size_t n) { return log.waitForQueued(n); }
    bool saw(const std::u32string& t) {
        auto s = seen();
        return std::find(s.begin(), s.end(), t) != s.end();
    }
};

} // namespace quenlor::test
