#include "linkcapture/names.h"

#include "base/strings.h"
#include "linkcapture/keywords.h"
#include "linkcapture/linktext.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace quenlor::linkcapture::detail {

namespace {

constexpr std::size_t kLongestLabel = 40, kLongestTitle = 60;

bool isDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); }
int digitOf(char32_t c) { return c >= U'０' ? static_cast<int>(c - U'０') : static_cast<int>(c - U'0'); }
bool isCircled(char32_t c) { return c >= U'①' && c <= U'⑳'; }
int chineseDigit(char32_t c) {
    const std::size_t k = std::u32string_view(U"一二三四五六七八九").find(c);
    return k == std::u32string_view::npos ? -1 : static_cast<int>(k) + 1;
}
bool isChineseNumeral(char32_t c) { return chineseDigit(c) > 0 || c == U'十'; }

// Where a label is cut into words: blanks, the Chinese and the ASCII signs that separate
// words, brackets and quotes, and the symbols and emoji of the stop set.
bool isSeparator(char32_t c) {
    if (text::isSpace(c)) return true;
    if (c < 0x80) return std::u32string_view(U"!\"#$%&'()*+,/:;<=>?@[\\]^`{|}").find(c) != std::u32string_view::npos;
    if (c >= 0xFF10 && c <= 0xFF5A) return !((c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || c >= 0xFF41);
    const bool ideograph = (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || c >= 0x20000;
    return isLinkStop(c) && !ideograph && !isCircled(c);
}

std::u32string_view trim(std::u32string_view s) {
    const auto cut = [](char32_t c) {
        return isSeparator(c) || std::u32string_view(U".-_~").find(c) != std::u32string_view::npos;
    };
    while (!s.empty() && cut(s.front())) s.remove_prefix(1);
    while (!s.empty() && cut(s.back())) s.remove_suffix(1);
    return s;
}

// A list of words in Simplified Chinese, with their Traditional forms.
std::vector<std::u32string> bothForms(std::initializer_list<std::u32string_view> words) {
    std::vector<std::u32string> out;
    for (std::u32string_view w : words)
        for (const std::u32string& f : scriptForms(w))
            if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    // Longest first, so that a word is not taken for a shorter one it begins with.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return out;
}

// The words that announce a link and the names of the services: a label made of them names
// nothing.
const std::vector<std::u32string>& linkWords() {
    static const std::vector<std::u32string> words = bothForms(
        {U"链接", U"网址", U"地址",     U"下载", U"资源",   U"网盘", U"云盘", U"分享", U"点击", U"打开",
         U"复制", U"提取", U"百度",     U"度盘", U"夸克",   U"阿里", U"迅雷", U"蓝奏", U"天翼", U"城通",
         U"微云", U"腾讯", U"中国移动", U"移动", U"和彩云", U"彩云", U"网易", U"备用", U"官方", U"在线",
         U"观看", U"文件", U"内容",     U"这里", U"如下",   U"云",   U"盘",   U"UC",   U"uc"});
    return words;
}

// Whether a word is nothing but link words and numbers ("链接1", "阿里云盘", "115网盘").
bool onlyLinkWords(std::u32string_view w) {
    while (!w.empty()) {
        if (isDigit(w.front()) || isCircled(w.front())) {
            w.remove_prefix(1);
            continue;
        }
        const auto& words = linkWords();
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const std::u32string& k) { return w.starts_with(k); });
        if (it == words.end()) return false;
        w.remove_prefix(it->size());
    }
    return true;
}

// The text between a title's brackets: the last closed 「…」 or 《…》 of s (first: the first).
std::optional<std::u32string_view> titleIn(std::u32string_view s, bool first) {
    static constexpr std::array<std::u32string_view, 2> pairs = {U"「」", U"《》"};
    std::optional<std::u32string_view> best;
    std::size_t bestAt = 0;
    for (std::u32string_view p : pairs) {
        const std::size_t close = first ? s.find(p[1]) : s.rfind(p[1]);
        if (close == std::u32string_view::npos) continue;
        const std::size_t open = s.rfind(p[0], close);
        if (open == std::u32string_view::npos) continue;
        const std::u32string_view inside = trim(s.substr(open + 1, close - open - 1));
        if (inside.empty() || inside.size() > kLongestTitle) continue;
        if (!best || (first ? open < bestAt : open > bestAt)) best = inside, bestAt = open;
    }
    return best;
}

// A share text's title in s.
std::optional<std::u32string_view> shareTitleIn(std::u32string_view s) {
    static const std::vector<std::u32string> shared = bothForms({U"分享了"});
    static const std::vector<std::u32string> keys = bothForms(
        {U"分享的文件", U"分享文件", U"分享内容", U"文件名称", U"文件名", U"资源名称"});
    static const std::vector<std::u32string> ends = bothForms({U"链接", U"提取码", U"密码"});
    static constexpr std::u32string_view openers = U"「《“\"『", closers = U"」》”\"』";
    for (const std::u32string& k : shared) {
        for (std::size_t at = s.find(k); at != std::u32string_view::npos; at = s.find(k, at + 1)) {
            std::size_t i = at + k.size();
            while (i < s.size() && text::isSpace(s[i])) ++i;
            const std::size_t kind = i < s.size() ? openers.find(s[i]) : std::u32string_view::npos;
            if (kind == std::u32string_view::npos) continue;
            const std::size_t close = s.find(closers[kind], i + 1);
            if (close == std::u32string_view::npos) continue;
            const std::u32string_view inside = trim(s.substr(i + 1, close - i - 1));
            if (!inside.empty() && inside.size() <= kLongestTitle) return inside;
        }
    }
    for (const std::u32string& k : keys) {
        const std::size_t at = s.find(k);
        if (at == std::u32string_view::npos) continue;
        std::size_t i = at + k.size();
        if (i >= s.size() || (s[i] != U':' && s[i] != U'：')) continue;
        ++i;
        while (i < s.size() && text::isSpace(s[i])) ++i;
        std::size_t e = i;
        while (
            e < s.size() && !text::isSpace(s[e]) &&
            std::u32string_view(U"，。；！？,;").find(s[e]) == std::u32string_view::npos &&
            std::none_of(ends.begin(), ends.end(), [&](const std::u32string& w) { return s.substr(e).starts_with(w); }))
            ++e;
        const std::u32string_view name = trim(s.substr(i, e - i));
        if (!name.empty() && name.size() <= kLongestTitle) return name;
    }
    return std::nullopt;
}

// The label as a name: its words without the link words, joined by a blank.
std::optional<std::u32string> labelName(std::u32string_view label) {
    std::u32string out;
    for (std::size_t i = 0; i < label.size();) {
        while (i < label.size() && isSeparator(label[i])) ++i;
        std::size_t e = i;
        while (e < label.size() && !isSeparator(label[e])) ++e;
        const std::u32string_view word = trim(label.substr(i, e - i));
        if (!word.empty() && !onlyLinkWords(word)) {
            if (!out.empty()) out.push_back(U' ');
            out.append(word);
        }
        i = e;
    }
    if (out.empty() || out.size() > kLongestLabel) return std::nullopt;
    if (std::all_of(out.begin(), out.end(), [](char32_t c) { return isDigit(c) || c == U' '; })) return std::nullopt;
    return out;
}

} // namespace

int numberOf(std::u32string_view w) {
    if (w.size() == 1 && isCircled(w[0])) return static_cast<int>(w[0] - U'①') + 1;
    if (!w.empty() && w.size() <= 2 && std::all_of(w.begin(), w.end(), isDigit)) {
        int n = 0;
        for (char32_t c : w) n = n * 10 + digitOf(c);
        return n;
    }
    if (w.empty() || w.size() > 3 || !std::all_of(w.begin(), w.end(), isChineseNumeral)) return 0;
    const std::size_t ten = w.find(U'十');
    if (ten == std::u32string_view::npos) return w.size() == 1 ? chineseDigit(w[0]) : 0;
    const int tens = ten == 0 ? 1 : ten == 1 ? chineseDigit(w[0]) : -1;
    const int ones = ten + 1 == w.size() ? 0 : ten + 2 == w.size() ? chineseDigit(w[ten + 1]) : -1;
    return tens > 0 && ones >= 0 ? tens * 10 + ones : 0;
}

int linkNumber(std::u32string_view label) {
    std::u32string_view s = label;
    while (!s.empty() && (text::isSpace(s.back()) ||
                          std::u32string_view(U":：、.．)）】]").find(s.back()) != std::u32string_view::npos))
        s.remove_suffix(1);
    if (s.empty()) return 0;
    std::size_t e = s.size();
    if (isCircled(s[e - 1])) {
        --e;
    } else {
        if (std::u32string_view(U"个條条部卷集季章册冊篇期").find(s[e - 1]) != std::u32string_view::npos) --e;
        std::size_t b = e;
        while (b > 0 && e - b < 3 && (isDigit(s[b - 1]) || isChineseNumeral(s[b - 1]))) --b;
        if (b == e || (b > 0 && (isDigit(s[b - 1]) || isChineseNumeral(s[b - 1])))) return 0;
        const int n = numberOf(s.substr(b, e - b));
        if (n == 0) return 0;
        if (b > 0 && s[b - 1] == U'第') --b;
        const std::u32string_view rest = trim(s.substr(0, b));
        return rest.empty() || onlyLinkWords(rest) ? n : 0;
    }
    const std::u32string_view rest = trim(s.substr(0, e));
    return rest.empty() || onlyLinkWords(rest) ? numberOf(s.substr(e, 1)) : 0;
}

void appendName(std::u32string& out, const SearchedText& st, const Place& p, std::size_t labelFrom) {
    const std::u32string_view t = st.text();
    const LineIndex& lines = st.lines();
    const std::size_t line = lines.lineOf(p.start);
    labelFrom = std::min(std::max(labelFrom, lines.start(line)), p.start);
    const std::u32string_view label = t.substr(labelFrom, p.start - labelFrom);
    if (const auto title = titleIn(label, false)) return void(out.append(*title));
    if (const auto title = shareTitleIn(label)) return void(out.append(*title));
    if (const auto name = labelName(label)) return void(out.append(*name));
    // The lines above, within the post and up to a line that holds a link.
    for (std::size_t k = 1; k <= 3 && k <= line; ++k) {
        const std::size_t l = line - k, b = lines.start(l);
        if (b < p.lo) break;
        const std::u32string_view above = t.substr(b, lines.end(l) - b);
        if (k == 1)
            if (const auto title = titleIn(above, true)) return void(out.append(*title));
        if (const auto title = shareTitleIn(above)) return void(out.append(*title));
    }
}

} // namespace quenlor::linkcapture::detail
