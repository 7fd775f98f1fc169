// Appending to and undoing in a text box that already holds 9,999 captures of 2,000
// characters each.
#include "textcapture/textbox.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace quenlor;

namespace {

std::u32string captureOf(std::size_t n, int k) {
    std::u32string line = U"\u3000\u3000这是第" + std::u32string(1, U'0' + k % 10) + U"段正文，他说今天天气很好，我们出去走走吧。";
    std::u32string out;
    while (out.size() < n) out += line + U"\n";
    out.resize(n);
    return out;
}

TextBox* g_box = nullptr;

TextBox& fullBox() {
    if (!g_box) {
        g_box = new TextBox;
        g_box->resize(660, 380);
        g_box->setReadOnly(true);
        g_box->show();
        for (int i = 0; i < 9999; ++i) g_box->insertTextContent(captureOf(2000, i), 2, U"");
        QCoreApplication::processEvents();
    }
    return *g_box;
}

void BM_AppendTenThousandth(benchmark::State& state) {
    TextBox& box = fullBox();
    std::u32string text = captureOf(2000, 7);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        box.insertTextContent(text, 2, U"");
        QCoreApplication::processEvents();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        box.undoCapture();
        QCoreApplication::processEvents();
    }
    state.counters["captures"] = box.counter() + 1;
}
BENCHMARK(BM_AppendTenThousandth)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UndoTenThousandth(benchmark::State& state) {
    TextBox& box = fullBox();
    std::u32string text = captureOf(2000, 7);
    for (auto _ : state) {
        box.insertTextContent(text, 2, U"");
        QCoreApplication::processEvents();
        auto t0 = std::chrono::steady_clock::now();
        box.undoCapture();
        QCoreApplication::processEvents();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_UndoTenThousandth)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_box;
    return 0;
}
