// One large capture answered by the window: a fresh main window (offscreen, memory
// clipboard) dispatches one copy of about 10 MB of UTF-8 and then runs its event loop
// dry; the time from the dispatch to then is printed for the link and the text road, on
// plain forum text, on the same text as HTML markup (the formatted read's fragment) and on
// one line of "a" without a break opportunity.
// Goal: at most 1 s each. QUENLOR_CAPTURE_MB sets the size (10 by default); a capture
// road and kind given as arguments ("link html", "text plain") runs that one alone.
// "record" times large texts in text capture instead (see recordFigures). With "x11" first
// (under xvfb-run) the whole road is timed instead: the window listens on
// the X11 clipboard with the formatted read on, xclip offers the copy (as text/html for
// html), and the time runs from xclip's start until the capture is in the window.
#include "clipboard/memory/memorybackend.h"
#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "shell/mainwindow.h"
#include "textcapture/textpanel.h"
#include "transform/stagepanel.h"
#include "ui/asker.h"
#include "ui/statusline.h"
#include "base/files.h"
#include "base/strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

using namespace quenlor;

namespace {

// Forum-like text of about `bytes` bytes of UTF-8: prose with a link and its code every
// few hundred characters; as markup, every post is a paragraph with the link as an anchor.
std::u32string forumText(std::size_t bytes, bool html) {
    static const char32_t* words[] = {U"资源",   U"分享", U"下载", U"电影", U"高清", U"合集", U"教程", U"更新",
                                      U"第一季", U"楼主", U"回复", U"感谢", U"网盘", U"链接", U"地址", U"解压"};
    std::mt19937 rng(20221019);
    std::u32string out = html ? U"<html><body>\n" : U"";
    std::size_t size = 0;
    const char32_t* alnum = U"abcdefghijkmnpqrstuvwxyz0123456789";
    while (size < bytes) {
        std::u32string prose;
        for (int k = 0; k < 60; ++k) prose += words[rng() % 16];
        std::u32string key, code;
        for (int k = 0; k < 8; ++k) key += alnum[rng() % 34];
        for (int k = 0; k < 4; ++k) code += alnum[rng() % 34];
        const std::u32string link = U"https://pan.example/s/" + key;
        const std::u32string post = html ? U"<p class=\"post\">" + prose + U"。<br/>\n  链接：<a href=\"" + link +
                                               U"\">" + link + U"</a> 提取码：<b>" + code + U"</b></p>\n"
                                         : prose + U"。\n  链接：" + link + U" 提取码：" + code + U"\n";
        out += post;
        size += text::toUtf8(post).size();
    }
    if (html) out += U"</body></html>\n";
    return out;
}

struct Window {
    ScriptedAsker asker;
    std::unique_ptr<main> w;
    std::filesystem::path folder;

    explicit Window(bool textRoad, bool x11 = false) {
        char tmpl[] = "/tmp/quenlor-bench-XXXXXX";
        folder = mkdtemp(tmpl);
        publicMethods::setOpenCommand("true");
        MainDeps d;
        d.folders = {folder, QUENLOR_SOURCE_DIR};
        if (!x11) {
            d.backendFactory = []() -> std::unique_ptr<clipboard::Backend> {
                return std::make_unique<clipboard::MemoryBackend>();
            };
        }
        d.asker = &asker;
        w = std::make_unique<main>(std::move(d));
        w->show();
        if (textRoad) {
            w->onClickChangeModel(1);
        } else {
            RulePanel* rules = w->linkPanel()->rulePanel();
            rules->ctrl_comboScreen->setCurrentIndex(rules->ctrl_comboScreen->count() - 1);
            rules->onChangeScreen();
            rules->ctrl_entryExpression->setText(QStringLiteral("https://pan.example/s/*"));
        }
        if (x11) {
            w->stagePanel()->findChild<QCheckBox*>(QStringLiteral("ctrl_chkFormatText"))->setChecked(true);
            w->start(0);
        }
        QApplication::processEvents();
    }
    ~Window() {
        w->close();
        w.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Seconds from the dispatch until the event loop has nothing left to do.
double answer(Window& win, const std::u32string& text, bool html) {
    QElapsedTimer t;
    t.start();
    win.w->handleMethod(text, html);
    for (int k = 0; k < 5; ++k) QApplication::processEvents(QEventLoop::AllEvents);
    return t.nsecsElapsed() / 1e9;
}

// Seconds from xclip's start (offering the text) until the window holds the capture.
double answerThroughX11(Window& win, const std::u32string& text, bool html) {
    const std::filesystem::path file = win.folder / "copy.txt";
    publicMethods::writeFileAtomically(file, text::toUtf8(text));
    const int rows = win.w->linkPanel()->rowCount(), texts = win.w->textPanel()->textCounter();
    QElapsedTimer t;
    t.start();
    QStringList args{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"),
                     QString::fromStdString(file.string())};
    if (html) args << QStringLiteral("-t") << QStringLiteral("text/html");
    QProcess::execute(QStringLiteral("xclip"), args);
    while (win.w->linkPanel()->rowCount() == rows && win.w->textPanel()->textCounter() == texts) {
        if (t.elapsed() > 30000) return -1;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    for (int k = 0; k < 5; ++k) QApplication::processEvents(QEventLoop::AllEvents);
    return t.nsecsElapsed() / 1e9;
}

// "record": large texts in text capture. A small capture answered once the box holds about
// 50 MB of UTF-8 (record.txt grows by appending: goal under 50 ms; rewritten whole after
// every capture it took 0.2 s here, 0.9 s on a slower machine), and one copy of 200 MB
// (goal: answered within 1 s, refused with a message about its size; captured whole it
// blocked the window 3 s here, 10 s there). QUENLOR_RECORD_MB sets the filled size.
int recordFigures() {
    auto prose = [](std::size_t n) {
        std::u32string line;
        for (int k = 0; k < 60; ++k) line += static_cast<char32_t>(U'一' + k * 37 % 2000);
        line += U"\n";
        std::u32string out;
        out.reserve(n);
        while (out.size() < n) out += line;
        out.resize(n);
        return out;
    };
    const char* mb = std::getenv("QUENLOR_RECORD_MB");
    const std::size_t filled = static_cast<std::size_t>((mb ? std::atof(mb) : 50.0) * 1024 * 1024);
    int status = 0;
    {
        Window win(true);
        // Filled in captures of 8 million characters (24 MB) at most.
        const std::size_t piece = 8'000'000;
        for (std::size_t bytes = 0; bytes < filled; bytes += piece * 3)
            answer(win, prose(std::min(piece, (filled - bytes) / 3 + 1)), false);
        double worst = 0, total = 0;
        const int captures = 10;
        for (int k = 0; k < captures; ++k) {
            const double s = answer(win, U"第" + std::u32string(1, U'0' + k) + U"章 一段短短的正文。", false);
            worst = std::max(worst, s);
            total += s;
        }
        std::printf("box of %.0f MB: a small capture answered in %.3f s on average, %.3f s at most (goal < 0.05 s); "
                    "record.txt %.0f MB\n",
                    filled / 1048576.0, total / captures, worst,
                    std::filesystem::file_size(win.folder / "record.txt") / 1048576.0);
        if (worst > 0.05) status = 1;
    }
    {
        Window win(true);
        const double s = answer(win, prose(200 * 1024 * 1024 / 3), false);
        std::printf("one copy of 200 MB: answered in %.3f s (goal <= 1 s); %d texts; status: %s\n", s,
                    win.w->textPanel()->textCounter(),
                    win.w->statusLine()->toPlainText().left(60).toUtf8().constData());
        if (s > 1.0) status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* mb = std::getenv("QUENLOR_CAPTURE_MB");
    const auto bytes = static_cast<std::size_t>((mb ? std::atof(mb) : 10.0) * 1024 * 1024);
    if (argc >= 2 && std::strcmp(argv[1], "record") == 0) return recordFigures();
    int status = 0;
    const bool x11 = argc >= 2 && std::strcmp(argv[1], "x11") == 0;
    if (x11) {
        --argc;
        ++argv;
    }
    for (const char* road : {"link", "text"}) {
        for (const char* kind : {"plain", "html", "line"}) {
            if (argc >= 3 && (std::strcmp(argv[1], road) != 0 || std::strcmp(argv[2], kind) != 0)) continue;
            const bool html = std::strcmp(kind, "html") == 0;
            // "line": one line of "a" without a break opportunity, as long as the others.
            const std::u32string text = std::strcmp(kind, "line") == 0 ? std::u32string(bytes, U'a')
                                                                       : forumText(bytes, html);
            Window win(std::strcmp(road, "text") == 0, x11);
            const double s = x11 ? answerThroughX11(win, text, html) : answer(win, text, html);
            const QString status_line = win.w->statusLine()->toPlainText().left(60);
            std::printf("%s%s road, %s, %.1f MB: answered in %.3f s (goal <= 1 s); %d rows, %d texts; status: %s\n",
                        x11 ? "x11, " : "", road, kind, bytes / 1048576.0, s, win.w->linkPanel()->rowCount(),
                        win.w->textPanel()->textCounter(), status_line.toUtf8().constData());
            std::fflush(stdout);
            if (s < 0 || s > 1.0) status = 1;
        }
    }
    return status;
}
