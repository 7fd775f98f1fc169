// Appending to and undoing in a text box that already holds 9,999 captures of 2,000
// characters each. Printed first: the memory the filled box takes (the process's peak
// resident size over the size before it; goal at most 3x the text's UTF-16 size, undo
// history included) and the time of the 10,000th append (goal under 20 ms). Then one
// capture that is a single line without break opportunities (256 KB, 1 MB, 4 MB and 10 MB
// of "a", 512 KB of hexadecimal digits) appended to an empty shown box: the time until the
// box has laid out and painted its end (goal under 1 s; once 1.2 s, 17 s and about 4
// minutes for the "a" lines, 4.2 s for the hexadecimal one).
#include "textcapture/textbox.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

using namespace quenlor;

namespace {

std::u32string captureOf(std::size_t n, int k) {
    std::u32string line = U"\u3000\u3000这是第" + std::u32string(1, U'0' + k % 10) +
                          U"段正文，他说今天天气很好，我们出去走走吧。";
    std::u32string out;
    while (out.size() < n) out += line + U"\n";
    out.resize(n);
    return out;
}

TextBox* g_box = nullptr;

// A size from /proc/self/status ("VmRSS", "VmHWM"), in bytes; 0 where there is none.
double statusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
    return 0;
}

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

// Seconds from the append of one unbreakable line to a shown empty box until it has painted.
double longLineSeconds(const std::u32string& line) {
    TextBox box;
    box.resize(660, 380);
    box.setReadOnly(true);
    box.show();
    QCoreApplication::processEvents();
    const auto t0 = std::chrono::steady_clock::now();
    box.insertTextContent(line, 0, U"");
    box.repaint();
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void printLongLines() {
    for (std::size_t kb : {256, 1024, 4096, 10240}) {
        const double s = longLineSeconds(std::u32string(kb * 1024, U'a'));
        std::printf("one line of %zu KB of \"a\": shown in %.3f s (goal < 1 s)\n", kb, s);
    }
    std::u32string hex(512 * 1024, U'0');
    for (std::size_t i = 0; i < hex.size(); ++i) hex[i] = U"0123456789abcdef"[(i * 7919) % 16];
    std::printf("one line of 512 KB of hexadecimal digits: shown in %.3f s (goal < 1 s)\n", longLineSeconds(hex));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        TextBox warm; // the widget machinery's own memory is not the box's
        warm.show();
        warm.insertTextContent(U"x", 2, U"");
        QCoreApplication::processEvents();
    }
    const double before = statusBytes("VmRSS");
    TextBox& box = fullBox();
    const std::u32string text = captureOf(2000, 7);
    const auto t0 = std::chrono::steady_clock::now();
    box.insertTextContent(text, 2, U"");
    QCoreApplication::processEvents();
    const double appendMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    box.undoCapture();
    QCoreApplication::processEvents();
    const double used = statusBytes("VmHWM") - before, utf16 = 10000.0 * 2000 * 2;
    std::printf("text box of 10,000 captures of 2,000 characters: peak %.0f MB over the empty box, the text as "
                "UTF-16 %.0f MB, ratio %.2f (goal <= 3); 10,000th append %.2f ms (goal < 20 ms)\n",
                used / 1e6, utf16 / 1e6, used / utf16, appendMs);
    std::fflush(stdout);
    printLongLines();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_box;
    return 0;
}
