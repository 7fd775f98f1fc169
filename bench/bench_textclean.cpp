// The preparation of one capture on large markup.
#include "textcapture/textclean.h"
#include "base/strings.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace quenlor;

namespace {

// Web-page markup of about n characters (or n bytes of UTF-8 when inBytes is set): a
// head with a script and a style, then paragraphs of Chinese text with inline tags,
// entities and indentation.
std::u32string pageOf(std::size_t n, bool withBody, bool inBytes) {
    std::u32string page = U"<html><head><title>第一章</title><script>var a = 1 < 2;</script>"
                          U"<style>p { margin: 0 }</style></head>";
    if (withBody) page += U"<body>";
    std::u32string para = U"  <p class=\"c\">\u3000\u3000他说：“<b>今天</b>天气很好，&nbsp;我们出去走走吧。”"
                          U"<br/>她点了点头，<a href=\"/x?a=1&amp;b=2\">链接</a>没有说话。</p>\n\n";
    std::size_t paraBytes = text::toUtf8(para).size();
    std::size_t size = inBytes ? text::toUtf8(page).size() : page.size();
    while (size < n) {
        page += para;
        size += inBytes ? paraBytes : para.size();
    }
    if (withBody) page += U"</body>";
    page += U"</html>";
    return page;
}

void BM_GetTextContent(benchmark::State& state) {
    std::u32string page = pageOf(static_cast<std::size_t>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    textcapture::TextOptions o;
    o.index.style = U"第1章";
    for (auto _ : state) benchmark::DoNotOptimize(textcapture::getTextContent(page, o));
    state.SetLabel(std::string(state.range(1) ? "document with body, " : "fragment, ") +
                   (state.range(2) ? "1 MiB of UTF-8" : "1 Mi characters"));
}
BENCHMARK(BM_GetTextContent)
    ->Args({1 << 20, 1, 1})
    ->Args({1 << 20, 0, 1})
    ->Args({1 << 20, 1, 0})
    ->Args({1 << 20, 0, 0})
    ->Unit(benchmark::kMillisecond);

void BM_InterceptBlocks(benchmark::State& state) {
    std::u32string text;
    while (text.size() < (1u << 20)) text += U"第十章 标题\n正文正文正文正文。本章完\n";
    textcapture::InterceptOptions o;
    o.model = 4;
    o.key1 = U"^第.*章";
    o.key2 = U"本章完";
    o.includeHandle = 1;
    for (auto _ : state) benchmark::DoNotOptimize(textcapture::interceptText(text, o));
}
BENCHMARK(BM_InterceptBlocks)->Unit(benchmark::kMillisecond);

} // namespace
