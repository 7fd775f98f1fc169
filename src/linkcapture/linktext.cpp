#include "linkcapture/linktext.h"

#include "linkcapture/engine.h"

#include "base/strings.h"

#include <algorithm>
#include <array>

namespace quenlor::linkcapture {

namespace {

struct Range {
    char32_t lo, hi;
};

// The stop set (see the header), in ascending order.
constexpr std::array<Range, 18> kStops = {{
    {U'"', U'"'},
    {U'<', U'<'},
    {U'>', U'>'},
    {0x200B, 0x2027},
    {0x2030, 0x205E},
    {0x2060, 0x2064},
    {0x2190, 0x21FF},
    {0x2460, 0x27BF},
    {0x2B00, 0x2BFF},
    {0x2E80, 0x2FDF},
    {0x3000, 0x303F},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xF900, 0xFAFF},
    {0xFE00, 0xFE6F},
    {0xFEFF, 0xFFEF},
    {0x1F000, 0x1FAFF},
    {0x20000, 0x323AF},
}};

bool asciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

struct NamedReference {
    std::u32string_view name;
    char32_t value;
};
constexpr NamedReference kNames[] = {
    {U"amp", U'&'},     {U"lt", U'<'},      {U"gt", U'>'},      {U"quot", U'"'},     {U"apos", U'\''},
    {U"nbsp", 0xA0},    {U"ensp", 0x2002},  {U"emsp", 0x2003},  {U"thinsp", 0x2009}, {U"ldquo", 0x201C},
    {U"rdquo", 0x201D}, {U"lsquo", 0x2018}, {U"rsquo", 0x2019}, {U"middot", 0xB7},   {U"hellip", 0x2026},
    {U"mdash", 0x2014}, {U"ndash", 0x2013}, {U"yen", 0xA5},     {U"copy", 0xA9},     {U"reg", 0xAE},
    {U"times", 0xD7},
};

// The character reference at t[i] ('&'): its value and length, or 0 when there is none.
std::size_t referenceAt(std::u32string_view t, std::size_t i, char32_t& value) {
    const std::size_t n = t.size();
    if (i + 2 >= n) return 0;
    std::size_t j = i + 1;
    if (t[j] == U'#') {
        ++j;
        const bool hex = j < n && (t[j] == U'x' || t[j] == U'X');
        if (hex) ++j;
        const std::size_t digits = j;
        std::uint32_t v = 0;
        for (; j < n && j - digits < 8; ++j) {
            const char32_t c = t[j];
            int d = -1;
            if (c >= U'0' && c <= U'9')
                d = static_cast<int>(c - U'0');
            else if (hex && lower(c) >= U'a' && lower(c) <= U'f')
                d = static_cast<int>(lower(c) - U'a' + 10);
            if (d < 0) break;
            v = v * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
        }
        if (j == digits || j >= n || t[j] != U';') return 0;
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
        value = v;
        return j + 1 - i;
    }
    for (const NamedReference& r : kNames) {
        if (t.substr(j, r.name.size()) == r.name && j + r.name.size() < n && t[j + r.name.size()] == U';') {
            value = r.value;
            return r.name.size() + 2;
        }
    }
    return 0;
}

// How a tag counts in the text: a line break, a blank, or nothing.
char32_t tagBreak(std::u32string_view name) {
    static constexpr std::u32string_view lines[] = {
        U"br",         U"p",       U"div",     U"li",      U"tr",       U"h1",      U"h2",    U"h3",    U"h4",
        U"h5",         U"h6",      U"ul",      U"ol",      U"dl",       U"dt",      U"dd",    U"table", U"blockquote",
        U"pre",        U"hr",      U"section", U"article", U"header",   U"footer",  U"nav",   U"aside", U"figure",
        U"figcaption", U"address", U"main",    U"form",    U"fieldset", U"caption", U"tbody", U"thead", U"tfoot"};
    for (auto l : lines)
        if (name == l) return U'\n';
    if (name == U"td" || name == U"th") return U' ';
    return 0;
}

} // namespace

bool isLinkStop(char32_t c) {
    if (c < 0x80) return c == U'"' || c == U'<' || c == U'>';
    if (c < 0x200B) return false;
    for (const Range& r : kStops)
        if (c >= r.lo && c <= r.hi) return true;
    return false;
}

const std::u32string& linkStopClass() {
    static const std::u32string cls = [] {
        std::u32string s;
        auto hex = [&s](char32_t c) {
            static const char digits[] = "0123456789ABCDEF";
            std::u32string h;
            do {
                h.insert(h.begin(), static_cast<char32_t>(digits[c % 16]));
                c /= 16;
            } while (c);
            s += U"\\x{" + h + U"}";
        };
        for (const Range& r : kStops) {
            hex(r.lo);
            if (r.hi != r.lo) {
                s += U'-';
                hex(r.hi);
            }
        }
        return s;
    }();
    return cls;
}

std::u32string convertExpression(std::u32string_view expression) {
    // The class holds no letter that has another case outside it, so it is matched with
    // case (a caseless class of whole ideograph blocks would be slow to compile). The
    // repetition stays inside the group: a repeated group keeps a backtracking frame per
    // character, and a link of megabytes would run out of stack. A lazy or possessive mark
    // after the '*' goes inside with it; a counted repetition after it applies to the run.
    static const std::u32string open = U"(?-i:[^\\s" + linkStopClass() + U"]";
    std::u32string out;
    out.reserve(expression.size());
    for (std::size_t i = 0; i < expression.size(); ++i) {
        const char32_t c = expression[i];
        if (c != U'*') {
            out.push_back(c);
            continue;
        }
        const char32_t next = i + 1 < expression.size() ? expression[i + 1] : 0;
        out.append(open);
        if (next == U'?' || next == U'+') {
            out.append(U"+").push_back(next);
            out.push_back(U')');
            ++i;
        } else if (next == U'{') {
            out.append(U")+");
        } else {
            out.append(U"+)");
        }
    }
    return out;
}

bool hasMarkup(std::u32string_view t) {
    for (std::size_t i = t.find(U'<'); i != std::u32string_view::npos && i + 1 < t.size(); i = t.find(U'<', i + 1))
        if (asciiLetter(t[i + 1]) || t[i + 1] == U'/' || t[i + 1] == U'!')
            return t.find(U'>', i + 2) != std::u32string_view::npos;
    return false;
}

std::u32string decodeCharacterReferences(std::u32string_view text) {
    std::u32string out;
    std::size_t from = 0;
    for (std::size_t i = text.find(U'&'); i != std::u32string_view::npos; i = text.find(U'&', i)) {
        char32_t v = 0;
        const std::size_t len = referenceAt(text, i, v);
        if (!len) {
            ++i;
            continue;
        }
        if (out.empty()) out.reserve(text.size());
        out.append(text.substr(from, i - from));
        out.push_back(v);
        i += len;
        from = i;
    }
    if (from == 0) return std::u32string(text);
    out.append(text.substr(from));
    return out;
}

std::u32string markupForLinks(std::u32string_view html) {
    std::u32string out;
    for (std::size_t i = html.find(U'&'); i != std::u32string_view::npos; i = html.find(U'&', i + 1)) {
        char32_t v = 0;
        if (!referenceAt(html, i, v) || !(text::isSpace(v) || isLinkStop(v))) continue;
        if (out.empty()) out.assign(html);
        out[i] = U' ';
    }
    return out;
}

std::u32string readMarkup(std::u32string_view t, char32_t keep) {
    const std::size_t n = t.size();
    std::u32string out;
    out.reserve(n);
    const auto keepIn = [&](std::size_t a, std::size_t b) {
        for (std::size_t k = a; k < b; ++k)
            if (t[k] == keep) out.push_back(keep);
    };
    // Where the next '>', "-->" or closing tag stands; searched once and reused, so that
    // a text full of '<' without an end stays linear.
    std::size_t gt = 0, commentEnd = 0;
    bool noGt = false, noCommentEnd = false, noScriptEnd = false, noStyleEnd = false;
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = t[i];
        if (c == U'&') {
            char32_t v = 0;
            if (const std::size_t len = referenceAt(t, i, v)) {
                out.push_back(v == keep ? 0xFFFD : v);
                i += len;
                continue;
            }
        } else if (c == U'<' && i + 1 < n && (asciiLetter(t[i + 1]) || t[i + 1] == U'/' || t[i + 1] == U'!')) {
            if (!noCommentEnd && t.substr(i, 4) == U"<!--") {
                if (commentEnd < i + 4) {
                    const std::size_t e = t.find(U"-->", i + 4);
                    if (e == std::u32string_view::npos)
                        noCommentEnd = true;
                    else
                        commentEnd = e;
                }
                if (!noCommentEnd) {
                    keepIn(i, commentEnd + 3);
                    i = commentEnd + 3;
                    continue;
                }
            }
            if (!noGt && gt <= i) {
                const std::size_t e = t.find(U'>', i + 1);
                if (e == std::u32string_view::npos)
                    noGt = true;
                else
                    gt = e;
            }
            if (!noGt) {
                std::size_t k = i + 1;
                const bool closing = t[k] == U'/';
                if (closing) ++k;
                std::u32string name;
                for (; k < gt && name.size() < 12 && (asciiLetter(t[k]) || (t[k] >= U'0' && t[k] <= U'9')); ++k)
                    name.push_back(lower(t[k]));
                keepIn(i, gt + 1);
                if (const char32_t b = tagBreak(name)) out.push_back(b);
                i = gt + 1;
                bool& noEnd = name == U"script" ? noScriptEnd : noStyleEnd;
                if (!closing && (name == U"script" || name == U"style") && !noEnd) {
                    // The element's content is not text: up to its closing tag, if any.
                    const std::u32string end = U"</" + name;
                    std::size_t e = i;
                    for (; e + end.size() <= n; ++e) {
                        if (t[e] != U'<') continue;
                        std::size_t m = 0;
                        while (m < end.size() && lower(t[e + m]) == end[m]) ++m;
                        if (m == end.size()) break;
                    }
                    if (e + end.size() <= n) {
                        keepIn(i, e);
                        i = e;
                    } else {
                        noEnd = true;
                    }
                }
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

} // namespace quenlor::linkcapture
