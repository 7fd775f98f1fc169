// Repainting the link table while a row with a very long link is on screen, and the
// commands that quote a row on the status line. Run on a real display (xvfb-run -a) or with
// QT_QPA_PLATFORM=offscreen; QUENLOR_LONG_LINK_MB sets the link's size (10 by default).
#include "clipboard/memory/memorybackend.h"
#include "linkcapture/linkpanel.h"
#include "linkcapture/rulepanel.h"
#include "shell/mainwindow.h"
#include "ui/asker.h"
#include "base/constant.h"
#include "base/files.h"

#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace quenlor;

namespace {

struct Window {
    clipboard::MemoryBackend clip;
    ScriptedAsker asker;
    std::unique_ptr<main> w;
    std::filesystem::path folder;

    explicit Window(std::size_t linkChars) {
        char tmpl[] = "/tmp/quenlor-bench-XXXXXX";
        folder = mkdtemp(tmpl);
        publicMethods::setOpenCommand("true");
        MainDeps d;
        d.folders = ProgramFolders::portable(folder);
        d.backendFactory = [this]() -> std::unique_ptr<clipboard::Backend> {
            return std::make_unique<clipboard::MemoryBackend>();
        };
        d.asker = &asker;
        w = std::make_unique<main>(std::move(d));
        w->show();
        RulePanel* rules = w->linkPanel()->rulePanel();
        rules->ctrl_comboScreen->setCurrentIndex(rules->ctrl_comboScreen->count() - 1);
        rules->onChangeScreen();
        rules->ctrl_entryExpression->setText(QStringLiteral("https://pan.example/*"));
        std::u32string text;
        for (int i = 0; i < 5; ++i) text += U"https://pan.example/s/short" + std::u32string(1, U'a' + i) + U"\n";
        text += U"https://pan.example/s/" + std::u32string(linkChars, U'x') + U"\n";
        for (int i = 0; i < 5; ++i) text += U"https://pan.example/s/tail" + std::u32string(1, U'a' + i) + U"\n";
        w->handleMethod(text);
        QApplication::processEvents();
    }
    ~Window() {
        w->close();
        w.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    QTreeWidget* table() const { return w->linkPanel()->table(); }
};

std::size_t longChars() {
    const char* mb = std::getenv("QUENLOR_LONG_LINK_MB");
    return static_cast<std::size_t>((mb ? std::atof(mb) : 10.0) * 1024 * 1024);
}

Window& window() {
    static Window w(longChars());
    return w;
}

void BM_RepaintTableWithLongLinkRow(benchmark::State& state) {
    Window& w = window();
    if (w.table()->topLevelItemCount() != 11) state.SkipWithError("the capture did not give 11 rows");
    for (auto _ : state) {
        w.table()->viewport()->repaint();
        QApplication::processEvents();
    }
    state.counters["link_chars"] = static_cast<double>(w.table()->topLevelItem(5)->text(1).size());
}
BENCHMARK(BM_RepaintTableWithLongLinkRow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenTheLongRow(benchmark::State& state) {
    Window& w = window();
    for (auto _ : state) {
        w.table()->clearSelection();
        w.table()->topLevelItem(5)->setSelected(true);
        w.w->linkPanel()->openUrl(); // the status line quotes the link
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenTheLongRow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
