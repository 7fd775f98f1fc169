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

namespace {

// Reads formatted text (readMarkup). Where the next '>', "-->" or closing tag stands is
// searched once and reused, so that a text full of '<' without an end stays linear.
class MarkupReader {
public:
    MarkupReader(std::u32string_view t, char32_t keep, char32_t postMark, const std::vector<std::size_t>& postEnds)
        : t_(t), keep_(keep), postMark_(postMark), postEnds_(postEnds) {
        out_.reserve(t.size());
    }

    std::u32string read() {
        const std::size_t n = t_.size();
        while (i_ < n) {
            endPosts(i_);
            const char32_t c = t_[i_];
            char32_t v = 0;
            if (c == U'&') {
                if (const std::size_t len = referenceAt(t_, i_, v)) {
                    out_.push_back(v == keep_ ? 0xFFFD : v);
                    i_ += len;
                    continue;
                }
            } else if (c == U'<' && i_ + 1 < n &&
                       (asciiLetter(t_[i_ + 1]) || t_[i_ + 1] == U'/' || t_[i_ + 1] == U'!')) {
                if (comment() || tag()) continue;
            }
            out_.push_back(c);
            ++i_;
        }
        endPosts(n);
        return std::move(out_);
    }

private:
    void endPosts(std::size_t upTo) {
        for (; nextEnd_ < postEnds_.size() && postEnds_[nextEnd_] <= upTo; ++nextEnd_) out_.push_back(postMark_);
    }
    void keepIn(std::size_t a, std::size_t b) {
        for (std::size_t k = a; k < b; ++k)
            if (t_[k] == keep_) out_.push_back(keep_);
    }

    // A comment at i_, passed over.
    bool comment() {
        if (noCommentEnd_ || t_.substr(i_, 4) != U"<!--") return false;
        if (commentEnd_ < i_ + 4) {
            const std::size_t e = t_.find(U"-->", i_ + 4);
            if (e == std::u32string_view::npos) return !(noCommentEnd_ = true);
            commentEnd_ = e;
        }
        keepIn(i_, commentEnd_ + 3);
        i_ = commentEnd_ + 3;
        return true;
    }

    // A tag at i_, passed over: a line break or a blank for the tags that break lines, and
    // the content of script and style elements with their tag.
    bool tag() {
        if (!noGt_ && gt_ <= i_) {
            const std::size_t e = t_.find(U'>', i_ + 1);
            if (e == std::u32string_view::npos) return !(noGt_ = true);
            gt_ = e;
        }
        if (noGt_) return false;
        std::size_t k = i_ + 1;
        const bool closing = t_[k] == U'/';
        if (closing) ++k;
        std::u32string name;
        for (; k < gt_ && name.size() < 12 && (asciiLetter(t_[k]) || (t_[k] >= U'0' && t_[k] <= U'9')); ++k)
            name.push_back(lower(t_[k]));
        keepIn(i_, gt_ + 1);
        if (name == U"br" && postMark_) lineBreak();
        if (const char32_t b = tagBreak(name)) out_.push_back(b);
        i_ = gt_ + 1;
        if (!closing && (name == U"script" || name == U"style")) skipContent(name);
        return true;
    }

    // A second line break after nothing but blanks: an empty line, which ends a post.
    void lineBreak() {
        if (lastBreak_ != std::u32string::npos &&
            std::all_of(out_.begin() + static_cast<std::ptrdiff_t>(lastBreak_), out_.end(),
                        [&](char32_t x) { return text::isSpace(x) || x == keep_ || x == postMark_; }))
            out_.push_back(postMark_);
        lastBreak_ = out_.size() + 1; // after the break the tag writes
    }

    // The content of a script or style element is not text: up to its closing tag, if any.
    void skipContent(const std::u32string& name) {
        bool& noEnd = name == U"script" ? noScriptEnd_ : noStyleEnd_;
        if (noEnd) return;
        const std::u32string end = U"</" + name;
        const std::size_t n = t_.size();
        std::size_t e = i_;
        for (; e + end.size() <= n; ++e) {
            if (t_[e] != U'<') continue;
            std::size_t m = 0;
            while (m < end.size() && lower(t_[e + m]) == end[m]) ++m;
            if (m == end.size()) break;
        }
        if (e + end.size() > n) {
            noEnd = true;
            return;
        }
        keepIn(i_, e);
        i_ = e;
    }

    std::u32string_view t_;
    char32_t keep_, postMark_;
    const std::vector<std::size_t>& postEnds_;
    std::u32string out_;
    std::size_t i_ = 0, gt_ = 0, commentEnd_ = 0, nextEnd_ = 0, lastBreak_ = std::u32string::npos;
    bool noGt_ = false, noCommentEnd_ = false, noScriptEnd_ = false, noStyleEnd_ = false;
};

} // namespace

std::u32string readMarkup(std::u32string_view t, char32_t keep, char32_t postMark,
                          const std::vector<std::size_t>& postEnds) {
    return MarkupReader(t, keep, postMark, postEnds).read();
}

} // namespace quenlor::linkcapture
