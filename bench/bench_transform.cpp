// Conversion speed and the cost of building the conversion maps.
#include "transform/langconv.h"
#include "transform/stage.h"
#include "transform/width.h"
#include "base/strings.h"

#include <benchmark/benchmark.h>

namespace quenlor::langconv::data {
extern const unsigned char zh2Hant[];
extern const std::size_t zh2Hant_size;
extern const unsigned char zh2Hans[];
extern const std::size_t zh2Hans_size;
} // namespace quenlor::langconv::data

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

void BM_BuildMapHant(benchmark::State& state) {
    const std::string_view bytes(reinterpret_cast<const char*>(langconv::data::zh2Hant), langconv::data::zh2Hant_size);
    for (auto _ : state) {
        langconv::ConvertMap map("bench", langconv::parseDictionary(bytes));
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_BuildMapHant)->Unit(benchmark::kMillisecond);

void BM_BuildMapHans(benchmark::State& state) {
    const std::string_view bytes(reinterpret_cast<const char*>(langconv::data::zh2Hans), langconv::data::zh2Hans_size);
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

} // namespace

BENCHMARK_MAIN();
