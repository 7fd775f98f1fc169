// Conversion speed, the time until the conversion maps of one direction are ready in a
// fresh process (printed first, goal at most 5 ms), and the cost of building a map from
// a dictionary at run time.
#include "transform/langconv.h"
#include "transform/stage.h"
#include "transform/width.h"
#include "base/strings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace quenlor;

std::u32string sampleText(std::size_t chars) {
    static const std::u32string base =
        U"后台管理系统里面的打印机驱动程序需要更新，请参与制作帮助文件。头发很长的一只猫在台风天里睡觉。"
        U"Quenlor 1.0 版本发布了新的功能：链接捕获、文本捕获、简体转繁体。\n";
    std::u32string s;
    while (s.size() < chars) s += base;
    s.resize(chars);
    return s;
}

std::string dictionaryFile(const char* name) {
    std::ifstream in(std::string(QUENLOR_DICT_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_BuildMapHant(benchmark::State& state) {
    const std::string bytes = dictionaryFile("zh2hant.txt");
    for (auto _ : state) {
        langconv::ConvertMap map("bench", langconv::parseDictionary(bytes));
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_BuildMapHant)->Unit(benchmark::kMillisecond);

void BM_BuildMapHans(benchmark::State& state) {
    const std::string bytes = dictionaryFile("zh2hans.txt");
    for (auto _ : state) {
        langconv::ConvertMap map("bench", langconv::parseDictionary(bytes));
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_BuildMapHans)->Unit(benchmark::kMillisecond);

void BM_S2T(benchmark::State& state) {
    const std::u32string text = sampleText(static_cast<std::size_t>(state.range(0)));
    publicMethods::convertS2T(U"后"); // maps built outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(publicMethods::convertS2T(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_S2T)->Arg(1 << 20);

void BM_T2S(benchmark::State& state) {
    const std::u32string text = publicMethods::convertS2T(sampleText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(publicMethods::convertT2S(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_T2S)->Arg(1 << 20);

// A run without commit points: every character begins a longer word.
void BM_S2TNoCommitPoint(benchmark::State& state) {
    std::u32string text;
    for (int i = 0; i < 100000; ++i) text += U"后台";
    publicMethods::convertS2T(U"后");
    for (auto _ : state) benchmark::DoNotOptimize(publicMethods::convertS2T(text));
}
BENCHMARK(BM_S2TNoCommitPoint)->Unit(benchmark::kMillisecond);

void BM_StageAllSteps(benchmark::State& state) {
    const std::u32string text = sampleText(1 << 20);
    transform::StageOptions o;
    o.filterOrder = 1;
    o.filterCode = U"#|@@";
    o.convertOrder = 1;
    o.conversion = 0;
    o.replaceOrder = 1;
    o.regular = true;
    o.find = U"(\\d+)\\.(\\d+)";
    o.replacement = U"\\2.\\1";
    for (auto _ : state) benchmark::DoNotOptimize(transform::baseSetupChange(text, 1, o));
}
BENCHMARK(BM_StageAllSteps)->Unit(benchmark::kMillisecond);

// The first conversion of a process in one direction: the map made ready and the trie
// pages it touches read in. Run once per process, before everything else.
double firstConversionMs(bool s2t) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::u32string out = s2t ? publicMethods::convertS2T(U"后台头发") : publicMethods::convertT2S(U"後臺頭髮");
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    // --first=s2t|t2s: only the first-conversion figure of that direction (a fresh process each).
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--first=", 8) == 0) {
            const bool s2t = std::strcmp(argv[i] + 8, "s2t") == 0;
            const double ms = firstConversionMs(s2t);
            std::printf("%s maps ready and first conversion: %.3f ms (goal <= 5 ms)\n", s2t ? "s2t" : "t2s", ms);
            return ms <= 5.0 ? 0 : 1;
        }
    }
    const double ms = firstConversionMs(false);
    std::printf("t2s maps ready and first conversion in this process: %.3f ms (goal <= 5 ms)\n", ms);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
