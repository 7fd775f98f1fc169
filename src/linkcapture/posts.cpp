#include "linkcapture/posts.h"

#include "base/strings.h"

#include <algorithm>
#include <map>

namespace quenlor::linkcapture::detail {

namespace {

bool isDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９'); }
bool isChineseNumeral(char32_t c) {
    return std::u32string_view(U"零一二三四五六七八九十百千两").find(c) != std::u32string_view::npos;
}

// A floor number: 1 to 5 digits, or a Chinese numeral of up to four characters.
bool isFloorNumber(std::u32string_view s) {
    if (s.empty()) return false;
    if (std::all_of(s.begin(), s.end(), isDigit)) return s.size() <= 5;
    return s.size() <= 4 && std::all_of(s.begin(), s.end(), isChineseNumeral);
}

std::u32string_view trimmed(std::u32string_view s) {
    while (!s.empty() && text::isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && text::isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A header is short: a longer line is not looked at.
constexpr std::size_t kLongestHeader = 16;

} // namespace

bool isFloorHeader(std::u32string_view line) {
    std::u32string_view s = trimmed(line);
    static constexpr std::u32string_view pairs[] = {U"【】", U"[]", U"（）", U"()"};
    for (std::u32string_view p : pairs)
        if (s.size() > 2 && s.front() == p[0] && s.back() == p[1]) {
            s = trimmed(s.substr(1, s.size() - 2));
            break;
        }
    static constexpr std::u32string_view words[] = {U"沙发", U"板凳", U"地板", U"地下室"};
    if (std::find(std::begin(words), std::end(words), s) != std::end(words)) return true;
    if (s.size() < 2) return false;
    if (s.front() == U'#' || s.front() == U'＃') return isFloorNumber(s.substr(1));
    if (s.back() == U'#' || s.back() == U'＃') return isFloorNumber(s.substr(0, s.size() - 1));
    if (s.back() != U'楼') return false;
    s.remove_suffix(1);
    if (!s.empty() && s.front() == U'第') s.remove_prefix(1);
    return isFloorNumber(s);
}

void addFloorHeaders(std::u32string_view t, const LineIndex& lines, std::vector<std::size_t>& starts) {
    for (std::size_t l = 0; lines.exists(l); ++l) {
        const std::size_t b = lines.start(l), e = lines.end(l);
        if (e - b <= kLongestHeader && isFloorHeader(t.substr(b, e - b))) starts.push_back(b);
    }
}

void addFloorHeaders(std::u32string_view t, std::size_t from, std::size_t to, std::vector<std::size_t>& starts) {
    // Line by line from the first line start at or after from.
    std::size_t b = from;
    if (b > 0 && !text::isLineBreak(t[b - 1])) {
        b = nextMayBreak(t.data(), b, t.size());
        while (b < t.size() && !text::isLineBreak(t[b])) b = nextMayBreak(t.data(), b + 1, t.size());
        b += b < t.size();
    }
    while (b < to) {
        std::size_t e = nextMayBreak(t.data(), b, t.size());
        while (e < t.size() && !text::isLineBreak(t[e])) e = nextMayBreak(t.data(), e + 1, t.size());
        if (e - b <= kLongestHeader && isFloorHeader(t.substr(b, e - b))) starts.push_back(b);
        if (e == t.size()) break;
        b = e + 1 + (t[e] == U'\r' && e + 1 < t.size() && t[e + 1] == U'\n');
    }
}

namespace {

char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }
bool isNameChar(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'); }

// An element of the markup: its tag, its class and id (the id without digits), where it
// begins and ends, and the one it stands in.
struct Element {
    std::u32string tag, signature;
    std::size_t start = 0, end = 0, parent = 0;
    bool named = false; // it has a class or an id
};

// The value of an attribute in a start tag's text, or empty text.
std::u32string attribute(std::u32string_view tag, std::u32string_view name) {
    for (std::size_t i = 0; i + name.size() < tag.size(); ++i) {
        if (i > 0 && isNameChar(tag[i - 1])) continue;
        std::size_t k = 0;
        while (k < name.size() && lower(tag[i + k]) == name[k]) ++k;
        if (k < name.size()) continue;
        std::size_t j = i + k;
        while (j < tag.size() && text::isSpace(tag[j])) ++j;
        if (j == tag.size() || tag[j] != U'=') continue;
        ++j;
        while (j < tag.size() && text::isSpace(tag[j])) ++j;
        const char32_t quote = j < tag.size() && (tag[j] == U'"' || tag[j] == U'\'') ? tag[j++] : 0;
        std::size_t e = j;
        while (e < tag.size() && (quote ? tag[e] != quote : !text::isSpace(tag[e]) && tag[e] != U'>')) ++e;
        return std::u32string(tag.substr(j, e - j));
    }
    return {};
}

bool isVoid(std::u32string_view tag) {
    static constexpr std::u32string_view voids[] = {U"br",   U"hr",  U"img",   U"input", U"meta",   U"link",  U"area",
                                                    U"base", U"col", U"embed", U"wbr",   U"source", U"param", U"track"};
    return std::find(std::begin(voids), std::end(voids), tag) != std::end(voids);
}

// Tags whose open element the same tag closes.
bool closesItself(std::u32string_view tag) {
    static constexpr std::u32string_view tags[] = {U"p", U"li", U"tr", U"td", U"th", U"dt", U"dd", U"option"};
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

// The elements that may hold a post.
bool mayHoldPost(std::u32string_view tag) {
    static constexpr std::u32string_view tags[] = {
        U"div",        U"li",   U"article",  U"section", U"table",   U"tbody", U"tr",    U"td",
        U"blockquote", U"dl",   U"dd",       U"ul",      U"ol",      U"main",  U"aside", U"header",
        U"footer",     U"form", U"fieldset", U"figure",  U"details", U"center"};
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

// The elements of the markup (index 0 stands for the whole text), in the order they open.
std::vector<Element> elementsOf(std::u32string_view t) {
    std::vector<Element> all(1);
    all[0].end = t.size();
    std::vector<std::size_t> open{0};
    for (std::size_t i = t.find(U'<'); i != std::u32string_view::npos && i + 1 < t.size(); i = t.find(U'<', i + 1)) {
        if (t.substr(i, 4) == U"<!--") {
            const std::size_t e = t.find(U"-->", i + 4);
            if (e == std::u32string_view::npos) break;
            i = e + 2;
            continue;
        }
        const std::size_t tagStart = i;
        const bool closing = t[i + 1] == U'/';
        std::size_t k = i + 1 + closing;
        std::u32string tag;
        for (; k < t.size() && tag.size() < 12 && isNameChar(t[k]); ++k) tag.push_back(lower(t[k]));
        if (tag.empty()) continue;
        const std::size_t gt = t.find(U'>', k);
        if (gt == std::u32string_view::npos) break;
        if (closing) {
            const auto it = std::find_if(open.rbegin(), open.rend() - 1,
                                         [&](std::size_t e) { return all[e].tag == tag; });
            if (it != open.rend() - 1) {
                const auto keep = static_cast<std::size_t>(open.rend() - it - 1);
                for (std::size_t j = keep; j < open.size(); ++j) all[open[j]].end = gt + 1;
                open.resize(keep);
            }
            i = gt;
            continue;
        }
        if (closesItself(tag) && all[open.back()].tag == tag) {
            all[open.back()].end = i;
            open.pop_back();
        }
        if (tag == U"script" || tag == U"style") { // their content holds no elements
            const std::size_t e = t.find(U"</" + tag, gt + 1);
            i = e == std::u32string_view::npos ? t.size() : e - 1;
            continue;
        }
        i = gt;
        if (isVoid(tag) || t[gt - 1] == U'/') continue;
        const std::u32string_view inside = t.substr(k, gt - k);
        Element el;
        el.tag = tag;
        std::u32string id = attribute(inside, U"id");
        id.erase(std::remove_if(id.begin(), id.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; }), id.end());
        const std::u32string cls = attribute(inside, U"class");
        el.named = !cls.empty() || !id.empty();
        el.signature = tag + U"." + cls + U"#" + id;
        el.start = tagStart;
        el.end = t.size();
        el.parent = open.back();
        open.push_back(all.size());
        all.push_back(std::move(el));
    }
    return all;
}

} // namespace

std::vector<std::size_t> postElementBounds(std::u32string_view html,
                                           const std::vector<std::pair<std::size_t, std::size_t>>& links) {
    const std::vector<Element> all = elementsOf(html);
    std::vector<std::size_t> starts;
    for (const auto& l : links) starts.push_back(l.first);
    std::sort(starts.begin(), starts.end());
    const auto holdsLink = [&](const Element& e) {
        const auto it = std::lower_bound(starts.begin(), starts.end(), e.start);
        return it != starts.end() && *it < e.end;
    };
    // Siblings that may hold posts, by their parent and signature: how many, and how many
    // hold a link.
    const auto mayBePost = [&](const Element& e) { return mayHoldPost(e.tag) && (e.named || e.tag == U"article"); };
    std::map<std::pair<std::size_t, std::u32string_view>, std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (!mayBePost(all[i])) continue;
        auto& g = groups[{all[i].parent, all[i].signature}];
        ++g.first;
        g.second += holdsLink(all[i]);
    }
    // From the outside in: siblings of one signature, two of which hold links, are posts.
    std::vector<bool> inPost(all.size());
    std::vector<std::size_t> bounds;
    for (std::size_t i = 1; i < all.size(); ++i) {
        inPost[i] = inPost[all[i].parent];
        if (inPost[i] || !mayBePost(all[i])) continue;
        const auto& g = groups[{all[i].parent, all[i].signature}];
        if (g.first < 2 || g.second < 2) continue;
        inPost[i] = true;
        bounds.push_back(all[i].start);
        bounds.push_back(all[i].end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    return bounds;
}

} // namespace quenlor::linkcapture::detail
