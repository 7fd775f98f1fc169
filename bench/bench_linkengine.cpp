// Link engine on a generated 10 MB forum-like text, on links in a row, and de-duplication
// of 100,000 rows.
// With QUENLOR_FORUM_TEXT naming a file (bench/gen_forum.py writes one), the engine also
// runs on that file as the link tab would see it (indentation stripped): the in-process
// figure that bench/compare_grep.sh sets against grep -oP; and in pieces, as quenlor-cli
// links searches a file.
#include "linkcapture/capture.h"
#include "linkcapture/engine.h"
#include "linkcapture/pieces.h"
#include "linkcapture/tablealgo.h"
#include "base/strings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>

using namespace quenlor::linkcapture;

namespace {

const std::u32string& forumText() {
    static const std::u32string text = [] {
        std::mt19937 rng(20220714);
        const std::u32string words[] = {U"资源", U"分享", U"下载", U"电影", U"高清", U"合集", U"教程", U"更新",
                                        U"楼主", U"回复", U"感谢", U"收藏", U"失效", U"补档", U"网盘", U"地址"};
        const std::u32string alnum = U"abcdefghijkmnpqrstuvwxyz0123456789";
        std::u32string t;
        std::size_t bytes = 0, n = 0;
        while (bytes < 10u * 1024 * 1024) {
            std::u32string line;
            for (int i = 0; i < 60; ++i) line += words[rng() % 16];
            line += U"。\n链接：";
            line += n % 4 ? U"https://pan.example/s/" : U"pan.example/s/";
            for (int i = 0; i < 8; ++i) line += alnum[rng() % alnum.size()];
            line += U" 提取码：";
            for (int i = 0; i < 4; ++i) line += alnum[rng() % alnum.size()];
            line += U"\n";
            if (n % 10 == 0) line += U"解压密码：abcd\n";
            ++n;
            bytes += line.size() * 3;
            t += line;
        }
        return t;
    }();
    return text;
}

LinkRule typicalRule() {
    LinkRule r;
    r.name = U"网盘";
    r.expression = U"https://pan.example/s/*";
    r.domain = U"https://pan.example";
    r.extraction = U"提取码|密码";
    r.password = U"解压密码|解压";
    r.remarks = 1;
    return r;
}

void runRule(benchmark::State& state, const std::u32string& text, const LinkRule& r) {
    std::size_t links = 0;
    for (auto _ : state) {
        auto recs = getHyperlinksInfo(text, r).records;
        links = recs.size();
        benchmark::DoNotOptimize(recs);
    }
    state.counters["links"] = static_cast<double>(links);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_TypicalRule(benchmark::State& state) { runRule(state, forumText(), typicalRule()); }
BENCHMARK(BM_TypicalRule)->Unit(benchmark::kMillisecond);

// The same rule without domain (no host check, no completion).
void BM_RuleWithoutDomain(benchmark::State& state) {
    LinkRule r = typicalRule();
    r.domain.clear();
    runRule(state, forumText(), r);
}
BENCHMARK(BM_RuleWithoutDomain)->Unit(benchmark::kMillisecond);

// The bytes of the file QUENLOR_FORUM_TEXT names; false (the benchmark skipped) without one.
bool forumFile(benchmark::State& state, std::string& bytes) {
    const char* path = std::getenv("QUENLOR_FORUM_TEXT");
    if (!path || !*path) {
        state.SkipWithError("QUENLOR_FORUM_TEXT names no file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    bytes = read.str();
    return true;
}

void BM_TypicalRuleOnFile(benchmark::State& state) {
    std::string bytes;
    if (!forumFile(state, bytes)) return;
    const std::u32string text = stripLineIndent(quenlor::text::fromUtf8(bytes));
    runRule(state, text, typicalRule());
}
BENCHMARK(BM_TypicalRuleOnFile)->Unit(benchmark::kMillisecond);

// The capture in pieces on the same file's bytes (decoding and stripping included, the
// records written as quenlor-cli writes them, not printed), on one thread and on one per
// processor (argument 0).
class FileBytes : public ByteSource {
public:
    explicit FileBytes(std::string s) : s_(std::move(s)) {}
    std::size_t size() const override { return s_.size(); }
    bool read(std::size_t at, std::size_t n, char* out) const override {
        std::copy_n(s_.data() + at, n, out);
        return true;
    }

private:
    std::string s_;
};

void BM_TypicalRuleInPiecesOnFile(benchmark::State& state) {
    std::string bytes;
    if (!forumFile(state, bytes)) return;
    const FileBytes source(std::move(bytes));
    const LinkRule rule = typicalRule();
    std::size_t written = 0;
    const RecordWriter writer{
        [](std::string& out, const PieceRecord& r) { out.append(r.link).append(r.code).append(r.remarks); },
        [&](std::string_view run) { written += run.size(); }};
    for (auto _ : state) {
        written = 0;
        detail::captureInPieces(source, rule, writer, {static_cast<unsigned>(state.range(0))});
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_TypicalRuleInPiecesOnFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Links one after the other, Chinese glued to each, every other one with its code, and one
// password for all at the end: each window ends at the neighbouring links, so the time
// grows with the number of links. On one line (state.range(1) == 0) the rule takes no
// remarks: the line in front of a link grows with the links before it.
void BM_LinksInARow(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const bool lines = state.range(1) != 0;
    std::u32string t;
    for (std::size_t i = 0; i < n; ++i) {
        t += U"链接https://pan.example/s/k" + quenlor::text::fromUtf8(std::to_string(i));
        if (i % 2 == 0) t += U"提取码：c" + quenlor::text::fromUtf8(std::to_string(i % 1000));
        if (lines) t += U"\n";
    }
    t += U"\n以上全部解压密码：all@pw";
    LinkRule r = typicalRule();
    if (!lines) r.remarks = 0;
    runRule(state, t, r);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LinksInARow)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_CleanRepeat100k(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<LinkRow> rows(100'000);
    for (auto& r : rows) {
        r.link = U"https://pan.example/s/" + std::u32string(1, U'a' + rng() % 26) +
                 std::u32string(1, U'a' + rng() % 26) + std::u32string(1, U'a' + rng() % 26) +
                 std::u32string(1, U'a' + rng() % 26);
        r.code = std::u32string(rng() % 5, U'x');
        r.remarks = std::u32string(rng() % 20, U'备');
    }
    for (auto _ : state) benchmark::DoNotOptimize(cleanRepeat(rows));
}
BENCHMARK(BM_CleanRepeat100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
