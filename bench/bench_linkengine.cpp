// Link engine on a generated 10 MB forum-like text, and de-duplication of 100,000 rows.
#include "linkcapture/engine.h"
#include "linkcapture/tablealgo.h"

#include <benchmark/benchmark.h>
#include <random>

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

void BM_TypicalRule(benchmark::State& state) {
    LinkRule r;
    r.name = U"网盘";
    r.expression = U"https://pan.example/s/*";
    r.domain = U"https://pan.example";
    r.extraction = U"提取码|密码";
    r.password = U"解压密码|解压";
    r.remarks = 1;
    const auto& text = forumText();
    std::size_t links = 0;
    for (auto _ : state) {
        auto recs = getHyperlinksInfo(text, r);
        links = recs.size();
        benchmark::DoNotOptimize(recs);
    }
    state.counters["links"] = static_cast<double>(links);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TypicalRule)->Unit(benchmark::kMillisecond);

void BM_CleanRepeat100k(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<LinkRow> rows(100'000);
    for (auto& r : rows) {
        r.link = U"https://pan.example/s/" + std::u32string(1, U'a' + rng() % 26) + std::u32string(1, U'a' + rng() % 26) +
                 std::u32string(1, U'a' + rng() % 26) + std::u32string(1, U'a' + rng() % 26);
        r.code = std::u32string(rng() % 5, U'x');
        r.remarks = std::u32string(rng() % 20, U'备');
    }
    for (auto _ : state) benchmark::DoNotOptimize(cleanRepeat(rows));
}
BENCHMARK(BM_CleanRepeat100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
