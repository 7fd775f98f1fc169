// How long a capture holds the window when its expressions or keywords are catastrophic:
// every case is given up when its budget runs out. Goal: each at most about 1 s (the
// budget is re::kCaptureBudget, one attempt of a search is bounded by the match limit).
#include "base/regex.h"
#include "linkcapture/capture.h"
#include "textcapture/capture.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quenlor;

namespace {

std::u32string repeated(std::u32string_view unit, int count, std::u32string_view tail) {
    std::u32string t;
    t.reserve(unit.size() * count + tail.size());
    for (int i = 0; i < count; ++i) t += unit;
    t += tail;
    return t;
}

const std::u32string kLines = repeated(U"aaaaaaaaaaaaaaaaaaaa\n", 50000, U""); // 1 MiB of short lines
const std::u32string kRun = repeated(U"a", 1 << 20, U"b");                     // one run of 1 Mi a
const std::u32string kZhong = repeated(U"中中中中中中中中中中中中中中中中中中\n", 50000, U"x");

void runText(benchmark::State& state, const std::u32string& text, const textcapture::TextOptions& o,
             const transform::StageOptions& stage) {
    bool abandoned = true;
    for (auto _ : state) {
        const textcapture::CaptureResult r = textcapture::captureText(text, o, stage);
        abandoned = abandoned && !r.abandoned.empty();
    }
    state.counters["abandoned"] = abandoned ? 1 : 0;
    state.SetLabel("goal <= 1000 ms");
}

textcapture::TextOptions plain() {
    textcapture::TextOptions o;
    o.blankLink = o.blankIndent = false;
    return o;
}

void BM_TextFilterNestedRepeat(benchmark::State& state) {
    transform::StageOptions s;
    s.filterOrder = 1;
    s.filterCode = U"(.*)*x";
    runText(state, kLines + U"x", plain(), s);
}
BENCHMARK(BM_TextFilterNestedRepeat)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextFindBackReference(benchmark::State& state) {
    transform::StageOptions s;
    s.replaceOrder = 1;
    s.regular = true;
    s.find = U"(a+)\\1+b";
    runText(state, kRun, plain(), s);
}
BENCHMARK(BM_TextFindBackReference)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextFindEmptyRepeat(benchmark::State& state) {
    transform::StageOptions s;
    s.replaceOrder = 2;
    s.regular = true;
    s.find = U"(a*)*b";
    runText(state, kLines + U"b", plain(), s);
}
BENCHMARK(BM_TextFindEmptyRepeat)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextKeywordRepeatedRepeat(benchmark::State& state) {
    textcapture::TextOptions o = plain();
    o.intercept.model = 4;
    o.intercept.key1 = U"章";
    o.intercept.key2 = U"(中+)+x";
    runText(state, kZhong, o, {});
}
BENCHMARK(BM_TextKeywordRepeatedRepeat)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TextKeywordLines(benchmark::State& state) {
    textcapture::TextOptions o = plain();
    o.intercept.model = 5;
    o.intercept.key1 = U"(.*)*x";
    runText(state, kLines + U"x", o, {});
}
BENCHMARK(BM_TextKeywordLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void runLinks(benchmark::State& state, const std::u32string& text, linkcapture::LinkRule rule) {
    rule.name = U"规则";
    bool abandoned = true;
    for (auto _ : state) {
        const linkcapture::LinkCapture r = linkcapture::captureLinks(text, linkcapture::RuleChoice::one(rule));
        abandoned = abandoned && r.failure == linkcapture::CaptureFailure::OverBudget;
    }
    state.counters["abandoned"] = abandoned ? 1 : 0;
    state.SetLabel("goal <= 1000 ms");
}

const std::u32string kLinkLines = repeated(U"https://pan.example/s/abc aaaaaaaaaaaaaaaaaaaa\n", 20000, U"x");
const std::u32string kLinkZhong = repeated(U"https://pan.example/s/abc 中中中中中中中中中中中中中中中中中中\n", 20000,
                                           U"x");

void BM_LinkExpressionBackReference(benchmark::State& state) {
    linkcapture::LinkRule r;
    r.expression = U"(a+)\\1+b";
    runLinks(state, kRun, r);
}
BENCHMARK(BM_LinkExpressionBackReference)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LinkCodeKeywordNestedRepeat(benchmark::State& state) {
    linkcapture::LinkRule r;
    r.expression = U"https://pan.example/s/*";
    r.extraction = U"(a*)*x";
    runLinks(state, kLinkLines, r);
}
BENCHMARK(BM_LinkCodeKeywordNestedRepeat)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LinkPasswordKeywordRepeatedRepeat(benchmark::State& state) {
    linkcapture::LinkRule r;
    r.expression = U"https://pan.example/s/*";
    r.password = U"(中+)+x";
    runLinks(state, kLinkZhong, r);
}
BENCHMARK(BM_LinkPasswordKeywordRepeatedRepeat)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the budget costs an ordinary capture: the stage's filter and find on 1 MiB of text
// of short numbered lines, without (0) and with (1) a budget around it.
void BM_OrdinaryStage(benchmark::State& state) {
    const std::u32string text = repeated(U"第12.5章 今天天气很好#我们出去走走吧@@\n", 1 << 15, U"");
    transform::StageOptions s;
    s.filterOrder = 1;
    s.filterCode = U"#|@@";
    s.replaceOrder = 1;
    s.regular = true;
    s.find = U"(\\d+)\\.(\\d+)";
    s.replacement = U"\\2.\\1";
    for (auto _ : state) {
        if (state.range(0)) {
            const re::Budget budget;
            benchmark::DoNotOptimize(transform::baseSetupChange(text, 1, s));
        } else {
            benchmark::DoNotOptimize(transform::baseSetupChange(text, 1, s));
        }
    }
}
BENCHMARK(BM_OrdinaryStage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
