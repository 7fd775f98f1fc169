// Large texts in text capture, on a fresh main window (offscreen, memory clipboard, auto-save
// on into a temporary folder):
//   - the time from the dispatch of a small capture until the event loop has nothing left,
//     once the box holds about 50 MB of UTF-8 (record.txt written by each capture; goal under
//     50 ms; it was about 0.9 s when record.txt was rewritten whole every time);
//   - the same for one copy of 200 MB (goal: answered within 1 s, captured or refused with a
//     message about its size; it once took 10 s, record.txt 15.6 s more).
// QUENLOR_RECORD_MB sets the filled size (50 by default).
#include "clipboard/memorybackend.h"
#include "shell/mainwindow.h"
#include "textcapture/textpanel.h"
#include "ui/asker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace quenlor;

namespace {

struct Window {
    ScriptedAsker asker;
    std::unique_ptr<main> w;
    std::filesystem::path folder;

    Window() {
        // In the temporary folder ($TMPDIR): run it on a real disk to count the flushes.
        std::string tmpl = (std::filesystem::temp_directory_path() / "quenlor-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        MainDeps d;
        d.folders = {folder, folder};
        d.backendFactory = []() -> std::unique_ptr<clipboard::Backend> {
            return std::make_unique<clipboard::MemoryBackend>();
        };
        d.asker = &asker;
        w = std::make_unique<main>(std::move(d));
        w->show();
        w->onClickChangeModel(1);
        QApplication::processEvents();
    }
    ~Window() {
        w->close();
        w.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Seconds from the dispatch until the event loop has nothing left to do.
    double answer(const std::u32string& text) {
        QElapsedTimer t;
        t.start();
        w->handleMethod(text);
        for (int k = 0; k < 5; ++k) QApplication::processEvents(QEventLoop::AllEvents);
        return t.nsecsElapsed() / 1e9;
    }
};

// Prose of n characters in lines of 60 (3 bytes of UTF-8 each).
std::u32string prose(std::size_t n) {
    std::u32string line;
    for (int k = 0; k < 60; ++k) line += static_cast<char32_t>(U'一' + k * 37 % 2000);
    line += U"\n";
    std::u32string out;
    out.reserve(n);
    while (out.size() < n) out += line;
    out.resize(n);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* mb = std::getenv("QUENLOR_RECORD_MB");
    const std::size_t filled = static_cast<std::size_t>((mb ? std::atof(mb) : 50.0) * 1024 * 1024);
    {
        Window win;
        // Filled in captures of 8 million characters (24 MB) at most.
        const std::size_t piece = 8'000'000;
        for (std::size_t bytes = 0; bytes < filled; bytes += piece * 3)
            win.answer(prose(std::min(piece, (filled - bytes) / 3 + 1)));
        double worst = 0, total = 0;
        const int captures = 10;
        for (int k = 0; k < captures; ++k) {
            const double s = win.answer(U"第" + std::u32string(1, U'0' + k) + U"章 一段短短的正文。");
            worst = std::max(worst, s);
            total += s;
        }
        std::printf("box of %.0f MB: a small capture answered in %.3f s on average, %.3f s at most (goal < 0.05 s); "
                    "record.txt %.0f MB\n",
                    filled / 1048576.0, total / captures, worst,
                    std::filesystem::file_size(win.folder / "record.txt") / 1048576.0);
    }
    {
        Window win;
        const double s = win.answer(prose(200 * 1024 * 1024 / 3));
        std::printf("one copy of 200 MB: answered in %.3f s (goal <= 1 s); %d texts; status: %s\n", s,
                    win.w->textPanel()->textCounter(),
                    win.w->statusLine()->toPlainText().left(60).toUtf8().constData());
    }
    return 0;
}
