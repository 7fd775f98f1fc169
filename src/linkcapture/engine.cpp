#include "linkcapture/engine.h"

#include "ui/regex.h"
#include "ui/strings.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quenlor::linkcapture {

namespace {

constexpr char32_t kMarker = U'\uFDD0'; // a noncharacter: marks link positions through the filter

// A cheap test that lets through every line break (and a few other controls).
inline bool mayBreak(char32_t c) { return (c <= 0x1E) | (c == 0x85) | ((c | 1u) == 0x2029); }

// The first position from i on that may hold a line break (mayBreak), or n.
inline std::size_t nextMayBreak(const char32_t* p, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
    // Four characters at a time; the signed compare also lets values above 0x7FFFFFFF through.
    const __m128i below = _mm_set1_epi32(0x1F), nel = _mm_set1_epi32(0x85), sep = _mm_set1_epi32(0x2029),
                  one = _mm_set1_epi32(1);
    auto hit = [&](__m128i v) {
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi32(v, below), _mm_cmpeq_epi32(v, nel)),
                                       _mm_cmpeq_epi32(_mm_or_si128(v, one), sep));
        return _mm_movemask_epi8(m);
    };
    while (i + 8 <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 4));
        if (hit(a) | hit(b)) break;
        i += 8;
    }
#endif
    while (i < n && !mayBreak(p[i])) ++i;
    return i;
}

// A cheap test that lets through every character of \s.
inline bool mayBeSpace(char32_t c) { return c <= 0x20 || (c >= 0x85 && c <= 0x3000); }

// Line starts of a text, for remarks and the link's own line. Line ends follow from the
// next line's start, so only the starts are kept.
class LineIndex {
public:
    LineIndex() = default;
    explicit LineIndex(std::u32string_view t) : t_(t) {
        starts_.push_back(0);
        const char32_t* p = t.data();
        const std::size_t n = t.size();
        for (std::size_t i = nextMayBreak(p, 0, n); i < n; i = nextMayBreak(p, i + 1, n)) {
            const char32_t c = p[i];
            if (!text::isLineBreak(c)) continue;
            std::size_t next = i + 1;
            if (c == U'\r' && next < n && p[next] == U'\n') ++i, ++next;
            starts_.push_back(next);
        }
    }
    // The line holding pos (the last line whose start is <= pos).
    std::size_t lineOf(std::size_t pos) const {
        auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
        return static_cast<std::size_t>(it - starts_.begin()) - 1;
    }
    std::size_t start(std::size_t line) const { return starts_[line]; }
    // Where the line's content ends: at its break, or at the end of the text.
    std::size_t end(std::size_t line) const {
        if (line + 1 >= starts_.size()) return t_.size();
        const std::size_t s = starts_[line + 1];
        return s >= 2 && t_[s - 1] == U'\n' && t_[s - 2] == U'\r' ? s - 2 : s - 1;
    }
    // A line exists when it starts before the end (a final break opens no empty line).
    bool exists(std::size_t line) const { return line < starts_.size() && starts_[line] < t_.size(); }

private:
    std::u32string_view t_;
    std::vector<std::size_t> starts_;
};

int clampMode(int v, int hi) { return v < 0 || v > hi ? 0 : v; }

std::u32string remarksAt(const LineIndex& idx, std::u32string_view t, std::size_t p, int mode) {
    mode = clampMode(mode, 6);
    if (mode == 0) return {};
    p = std::min(p, t.size());
    std::u32string_view lines[3];
    std::size_t count = 0;
    const std::size_t L = idx.lineOf(p);
    if (mode <= 3) {
        const std::size_t want = static_cast<std::size_t>(mode);
        if (p == 0) return {};
        std::size_t j = L;
        if (idx.start(L) < p) {
            std::size_t e = std::min(p, idx.end(L));
            lines[count++] = t.substr(idx.start(L), e - idx.start(L));
        }
        while (count < want && j > 0) {
            --j;
            lines[count++] = t.substr(idx.start(j), idx.end(j) - idx.start(j));
        }
        std::reverse(lines, lines + count);
    } else {
        const std::size_t want = static_cast<std::size_t>(mode - 3);
        if (p >= t.size()) return {};
        std::size_t e = std::max(p, idx.end(L));
        lines[count++] = t.substr(p, e - p);
        for (std::size_t j = L + 1; count < want && idx.exists(j); ++j)
            lines[count++] = t.substr(idx.start(j), idx.end(j) - idx.start(j));
    }
    std::size_t size = count ? count - 1 : 0;
    for (std::size_t i = 0; i < count; ++i) size += lines[i].size();
    std::u32string out;
    out.reserve(size);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out.push_back(U'\n');
        out.append(lines[i]);
    }
    return out;
}

// Visits the matches of rx in s as Regex::findAll finds them (an empty match is followed by
// an anchored non-empty attempt at the same place, then the search moves on by one), without
// building the list. f(match) returns false to stop. The status of the last attempt that did
// not simply find nothing is returned (Ok when the matches ran out).
template <class F> re::Status forEachMatch(const re::Regex& rx, std::u32string_view s, re::Match& m, F&& f) {
    std::size_t pos = 0;
    unsigned options = 0;
    re::Status st = re::Status::Ok;
    while (pos <= s.size()) {
        if (!rx.find(s, pos, m, options, &st)) {
            if (st != re::Status::NoMatch) return st;
            if (options == 0) break;
            options = 0;
            ++pos;
            continue;
        }
        const std::size_t b = m.start(), e = m.end();
        if (!f(m)) break;
        options = e == b ? re::Regex::Anchored | re::Regex::NotEmptyAtStart : 0u;
        pos = e;
    }
    return re::Status::Ok;
}

std::u32string_view spanOf(std::u32string_view s, const re::Span& g) {
    if (!g.matched()) return {};
    return s.substr(static_cast<std::size_t>(g.start), static_cast<std::size_t>(g.end - g.start));
}

// Keywords made of plain words and '|' only. For them a window without a match has no
// match in any part of it either, so the searches of the nested windows can be skipped.
bool plainKeywords(std::u32string_view keywords) {
    static constexpr std::u32string_view meta = U"\\^$.?*+()[]{}#";
    for (char32_t c : keywords)
        if (meta.find(c) != std::u32string_view::npos) return false;
    return true;
}

// Plain keywords without blanks and without an empty alternative can never match at a
// blank. For them the optional blank in front of the keywords changes where a match starts
// but never which code it captures (a match that takes the blank is the one that does not,
// moved by one), so it is left out: the search can then jump from keyword to keyword.
bool keywordsStartWithoutBlank(std::u32string_view keywords) {
    if (!plainKeywords(keywords)) return false;
    bool emptyAlternative = true; // at the start: nothing seen since the last '|'
    for (char32_t c : keywords) {
        if (text::isSpace(c)) return false;
        if (c == U'|') {
            if (emptyAlternative) return false;
            emptyAlternative = true;
        } else {
            emptyAlternative = false;
        }
    }
    return !emptyAlternative;
}

struct Keywords {
    re::Regex rx; // invalid: no keywords, or keywords that do not compile
    bool plain = false;
    std::size_t group = 0; // the code: the last group of the pattern
};

// The keyword pattern "\s?(K)+[:：\s]*([0-9a-z]+)\s*".
Keywords keywordsOf(std::u32string_view keywords) {
    Keywords kw;
    if (keywords.empty()) return kw;
    kw.plain = plainKeywords(keywords);
    std::u32string p = keywordsStartWithoutBlank(keywords) ? U"(" : U"\\s?(";
    p.append(keywords);
    p.append(U")+[:：\\s]*([0-9a-z]+)\\s*");
    kw.rx = re::Regex(p, re::IgnoreCase | re::Multiline);
    kw.group = kw.rx.valid() ? kw.rx.groupCount() : 0;
    return kw;
}

// The code in a window: its first match when first is set, otherwise its last one.
std::u32string_view codeIn(const Keywords& kw, std::u32string_view window, bool first, re::Match& m) {
    if (!kw.rx.valid() || window.empty()) return {};
    if (first) return kw.rx.find(window, 0, m) ? spanOf(window, m.groups[kw.group]) : std::u32string_view();
    std::u32string_view last;
    forEachMatch(kw.rx, window, m, [&](const re::Match& x) {
        last = spanOf(window, x.groups[kw.group]);
        return true;
    });
    return last;
}

// Code or password near the link at p of the searched copy t.
std::u32string_view locate(const Keywords& kw, std::u32string_view t, const LineIndex& idx, std::size_t p,
                           std::size_t size, int where, re::Match& m) {
    if (!kw.rx.valid()) return {};
    p = std::min(p, t.size());
    const std::size_t bStart = p > size ? p - size : 0;
    const std::u32string_view before = t.substr(bStart, p - bStart);
    const std::u32string_view after = t.substr(p, std::min(size, t.size() - p));
    switch (clampMode(where, 2)) {
    case 1:
        return codeIn(kw, before, false, m);
    case 2:
        return codeIn(kw, after, true, m);
    default: {
        // The link's own line first (after the link, then in front of it), then the
        // after-window, then the before-window.
        const std::size_t L = idx.lineOf(p);
        const std::size_t lineEnd = std::max(p, idx.end(L));
        const std::size_t lineStart = std::min(p, idx.start(L));
        auto ownAfter = after.substr(0, std::min(after.size(), lineEnd - p));
        const std::size_t ownFrom = std::max(bStart, lineStart);
        auto ownBefore = t.substr(ownFrom, p - ownFrom);
        std::optional<std::u32string_view> whole[2]; // after-window, before-window
        if (kw.plain) {
            whole[0] = codeIn(kw, after, true, m);
            whole[1] = codeIn(kw, before, false, m);
            if (whole[0]->empty() && whole[1]->empty()) return {};
        }
        std::u32string_view c;
        if (!kw.plain || !whole[0]->empty()) {
            // With plain keywords the first match of the after-window is also the first
            // match of the link's own line when its code ends inside the line: the
            // search of the shorter text takes the same way up to that point.
            const bool same = whole[0] && (ownAfter.size() == after.size() ||
                                           static_cast<std::size_t>(whole[0]->data() + whole[0]->size() -
                                                                    after.data()) < ownAfter.size());
            c = same ? *whole[0] : codeIn(kw, ownAfter, true, m);
            if (!c.empty()) return c;
        }
        if (!kw.plain || !whole[1]->empty()) {
            c = ownBefore.size() == before.size() && whole[1] ? *whole[1] : codeIn(kw, ownBefore, false, m);
            if (!c.empty()) return c;
        }
        c = whole[0] ? *whole[0] : codeIn(kw, after, true, m);
        if (!c.empty()) return c;
        return whole[1] ? *whole[1] : codeIn(kw, before, false, m);
    }
    }
}

// A regex that tells whether a text begins with a literal, ignoring case, with a shortcut
// for texts and literals of ASCII only (where ignoring case is plain ASCII case folding).
class CaselessPrefix {
public:
    CaselessPrefix() = default;
    CaselessPrefix(std::u32string_view literal, bool whole) : lit_(literal), whole_(whole) {
        std::u32string p = U"\\A";
        p.append(re::escape(literal));
        if (whole) p.append(U"\\z");
        rx_ = re::Regex(p, re::IgnoreCase);
        ascii_ = std::all_of(lit_.begin(), lit_.end(), [](char32_t c) { return c < 0x80; });
    }
    bool operator()(std::u32string_view s, re::Match& m) const {
        if (ascii_) {
            // One character matches one character, so a text of another length cannot match.
            if (whole_ ? s.size() != lit_.size() : s.size() < lit_.size()) return false;
            bool decided = true;
            for (std::size_t i = 0; i < lit_.size(); ++i) {
                const char32_t a = s[i];
                if (a >= 0x80) { // a few non-ASCII letters match ASCII ones: let PCRE2 decide
                    decided = false;
                    continue;
                }
                if (fold(a) != fold(lit_[i])) return false;
            }
            if (decided) return true;
        }
        return rx_.valid() && rx_.find(s, 0, m);
    }

private:
    static char32_t fold(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }
    std::u32string lit_;
    bool whole_ = false, ascii_ = false;
    re::Regex rx_;
};

struct Domain {
    std::u32string whole, scheme, host; // whole: scheme://host
    CaselessPrefix startsWhole, startsHost, equalsHost;
};

std::optional<Domain> splitDomain(std::u32string_view domain) {
    std::u32string d(domain);
    if (d.empty()) return std::nullopt;
    auto sep = d.find(U"://");
    if (sep == std::u32string::npos) {
        d = U"http://" + d;
        sep = 4;
    }
    Domain out;
    out.scheme = d.substr(0, sep);
    std::u32string rest = d.substr(sep + 3);
    auto sep2 = rest.find(U"://");
    out.host = sep2 == std::u32string::npos ? rest : rest.substr(0, sep2);
    out.whole = d;
    out.startsWhole = CaselessPrefix(out.whole, false);
    out.startsHost = CaselessPrefix(out.host, false);
    out.equalsHost = CaselessPrefix(out.host, true);
    return out;
}

std::u32string complete(const Domain& d, std::u32string_view link, re::Match& m) {
    if (d.startsWhole(link, m)) return std::u32string(link);
    std::u32string out;
    if (d.startsHost(link, m)) {
        out.reserve(d.scheme.size() + 3 + link.size());
        out.append(d.scheme).append(U"://").append(link);
        return out;
    }
    std::u32string_view rest = link;
    if (!rest.empty() && rest.front() == U'/') rest.remove_prefix(1);
    out.reserve(d.whole.size() + 1 + rest.size());
    out.append(d.whole).append(U"/").append(rest);
    return out;
}

// [\w.] as the link patterns see it (Unicode classes, ignoring case), for the code points
// of the Basic Multilingual Plane; taken from PCRE2 itself so the two never disagree.
const std::bitset<0x10000>& wordOrDotTable() {
    static const std::unique_ptr<std::bitset<0x10000>> table = [] {
        auto bits = std::make_unique<std::bitset<0x10000>>();
        std::u32string all(0x10000, U' ');
        for (char32_t c = 0; c < 0x10000; ++c)
            if (c < 0xD800 || c > 0xDFFF) all[c] = c;
        const re::Regex rx(U"[\\w\\.]+", re::IgnoreCase | re::Multiline);
        for (const re::Match& m : rx.findAll(all))
            for (std::size_t i = m.start(); i < m.end(); ++i) bits->set(i);
        return bits;
    }();
    return *table;
}

// Counts a code point of the other planes in: the scan it serves may go too far, never
// not far enough.
inline bool mayBeWordOrDot(const std::bitset<0x10000>& table, char32_t c) { return c >= 0x10000 || table[c]; }

// The remainder can be searched on its own (to find where a link may be) when its meaning
// does not depend on the groups in front of it or on where the search began: no back
// references, recursion or conditions on groups, no \G and no \K.
bool remainderStandsAlone(std::u32string_view r) {
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] == U'\\') {
            if (i + 1 >= r.size()) return false;
            const char32_t c = r[++i];
            if ((c >= U'0' && c <= U'9') || c == U'g' || c == U'k' || c == U'G' || c == U'K') return false;
        } else if (r[i] == U'(' && i + 1 < r.size() && r[i + 1] == U'?') {
            if (i + 2 >= r.size()) return false;
            const char32_t c = r[i + 2];
            if ((c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'(' || c == U'P' || c == U'R' ||
                c == U'&' || c == U'C')
                return false;
        }
    }
    return true;
}

// The search for the links of one rule. Without a domain it is the converted expression.
// With a domain, the link pattern is an optional scheme, a run of word characters and dots
// and the remainder; a match may only start where a run of word characters and dots
// starts, at the scheme, or where the previous match ended (\G). This finds the same
// leftmost matches as starting anywhere, since a start inside a run can only be matched by
// the run's own start too, but it keeps a long line of word characters linear.
//
// Every such match holds a match of the remainder, and it starts no earlier than the run
// of word characters and dots in front of the first place q where the remainder matches,
// less the length of "scheme://". So the remainder alone (whose first characters PCRE2
// can look for quickly) finds q, and the link pattern is tried from that point on; a
// start after the search position cannot use \G, so there the pattern without it is used.
class LinkSearch {
public:
    LinkSearch(const std::u32string& expr, const Domain* domain, std::u32string& rest) {
        if (!domain) {
            rx_ = re::Regex(expr, re::IgnoreCase | re::Multiline);
            return;
        }
        // The remainder of the expression after an optional scheme:// and host.
        std::u32string split = U"(" + domain->scheme + U"://)?(" + re::escape(domain->host) + U")?(.*)/?";
        re::Regex splitRx(split, re::IgnoreCase);
        rest = expr;
        if (auto m = splitRx.search(expr)) rest = m->str(expr, 3);
        const std::u32string body = U"(" + domain->scheme + U"://)?([\\w\\.]*)(?:" + rest + U")";
        const std::u32string startAfter = U"(?:(?<![\\w\\.])|(?=" + domain->scheme + U"://))";
        rx_ = re::Regex(U"(?:\\G|(?<![\\w\\.])|(?=" + domain->scheme + U"://))" + body,
                        re::IgnoreCase | re::Multiline);
        if (!rx_.valid() || !remainderStandsAlone(rest)) return;
        later_ = re::Regex(startAfter + body, re::IgnoreCase | re::Multiline);
        rest_ = re::Regex(U"(?:" + rest + U")", re::IgnoreCase | re::Multiline);
        if (later_.valid() && rest_.valid()) {
            schemeSpan_ = domain->scheme.size() + 3;
            table_ = &wordOrDotTable();
        }
    }
    bool valid() const { return rx_.valid(); }

    // The next match at or after pos, as Regex::find would give it for the link pattern.
    bool find(std::u32string_view t, std::size_t pos, unsigned options, re::Match& m, re::Status& st) const {
        if (!table_ || options != 0) return rx_.find(t, pos, m, options, &st);
        if (!rest_.find(t, pos, q_, 0, &st)) return false;
        std::size_t from = q_.start();
        while (from > pos && mayBeWordOrDot(*table_, t[from - 1])) --from;
        from = from >= pos + schemeSpan_ ? from - schemeSpan_ : pos;
        return (from == pos ? rx_ : later_).find(t, from, m, 0, &st);
    }

private:
    re::Regex rx_, later_, rest_;
    std::size_t schemeSpan_ = 0;
    const std::bitset<0x10000>* table_ = nullptr; // set when the remainder search is used
    mutable re::Match q_;
};

// Cuts the copy for codes and remarks: the stage's filter runs over the text with every
// link position marked, so each link keeps its place even when the filter changes the
// length of the text in front of it.
std::u32string filteredCopy(const std::u32string& text, const std::vector<std::size_t>& positions,
                            const transform::StageOptions& stage, transform::StageReport* report,
                            std::vector<std::size_t>& mapped) {
    mapped.clear();
    if (text.find(kMarker) == std::u32string::npos) {
        std::u32string marked;
        marked.reserve(text.size() + positions.size());
        std::size_t from = 0;
        for (std::size_t p : positions) {
            marked.append(text, from, p - from);
            marked.push_back(kMarker);
            from = p;
        }
        marked.append(text, from, std::u32string::npos);
        std::u32string filtered = transform::filterText(marked, stage, report);
        std::u32string copy;
        copy.reserve(filtered.size());
        for (char32_t c : filtered) {
            if (c == kMarker)
                mapped.push_back(copy.size());
            else
                copy.push_back(c);
        }
        if (mapped.size() == positions.size()) return copy;
        mapped.clear();
    }
    // The filter took markers away (or the text holds the marker itself): filter the
    // pieces between the links one by one.
    std::u32string copy;
    std::size_t from = 0;
    for (std::size_t p : positions) {
        copy += transform::filterText(text.substr(from, p - from), stage, report);
        mapped.push_back(copy.size());
        from = p;
    }
    copy += transform::filterText(text.substr(from), stage, report);
    return copy;
}

} // namespace

std::u32string convertExpression(std::u32string_view expression) {
    return text::replaceAll(expression, U"*", U"[^\\s]+");
}

bool isCorrectRegular(std::u32string_view pattern) { return re::Regex::isValid(pattern); }

std::u32string rectifyDomain(std::u32string_view domain) {
    static const re::Regex withScheme(U"\\A((?:http|https|ftp)://\\w+\\.[-\\.\\w]+)/?\\z");
    static const re::Regex bareHost(U"\\A(\\w+\\.[-\\.\\w]+)/?");
    if (auto m = withScheme.search(domain)) return m->str(domain, 1);
    if (auto m = bareHost.search(domain)) return U"http://" + m->str(domain, 1);
    return {};
}

std::u32string supplementWhole(std::u32string_view link, std::u32string_view domain) {
    auto d = splitDomain(domain);
    if (!d) return std::u32string(link);
    re::Match m;
    return complete(*d, link, m);
}

std::u32string getRemarks(std::u32string_view text, std::size_t position, int mode) {
    if (clampMode(mode, 6) == 0) return {};
    LineIndex idx(text);
    return remarksAt(idx, text, position, mode);
}

std::u32string findCode(std::u32string_view window, std::u32string_view keywords, bool first) {
    if (keywords.empty()) return {};
    re::Match m;
    return std::u32string(codeIn(keywordsOf(keywords), window, first, m));
}

std::vector<LinkRecord> getHyperlinksInfo(const std::u32string& text, const LinkRule& rule,
                                          const transform::StageOptions& stage, transform::StageReport* report,
                                          bool* ok) {
    if (ok) *ok = true;
    const std::u32string expr = convertExpression(rule.expression);
    // A domain that fails the check is not applied.
    const std::u32string domainText = rule.domain.empty() ? std::u32string() : rectifyDomain(rule.domain);
    std::optional<Domain> domain = splitDomain(domainText);

    std::u32string rest;
    const LinkSearch search(expr, domain ? &*domain : nullptr, rest);
    re::Regex hostRx;
    if (domain) hostRx = re::Regex(U"(?:\\G|(?<![\\w\\.]))([\\w\\.]+)(?:" + rest + U")", re::IgnoreCase);
    if (!search.valid() || (domain && !hostRx.valid())) {
        if (ok) *ok = false;
        return {};
    }

    // Visit the matches as Regex::findAll does; empty matches give no link. The records get
    // their position and link here, the rest below.
    std::vector<LinkRecord> out;
    re::Match m, h;
    re::Status status = re::Status::Ok;
    std::size_t found = 0;
    const bool afterCapture = stage.filterOrder == 2 || stage.convertOrder == 2 || stage.replaceOrder == 2;
    for (std::size_t pos = 0, options = 0; pos <= text.size();) {
        if (!search.find(text, pos, static_cast<unsigned>(options), m, status)) {
            if (status != re::Status::NoMatch) break;
            status = re::Status::Ok;
            if (options == 0) break;
            options = 0;
            ++pos;
            continue;
        }
        const std::size_t b = m.start(), e = m.end();
        options = e == b ? re::Regex::Anchored | re::Regex::NotEmptyAtStart : 0u;
        pos = e;
        ++found;
        if (e == b) continue;
        const std::u32string_view mv = std::u32string_view(text).substr(b, e - b);
        LinkRecord r;
        r.position = b;
        if (domain) {
            // A host written in front of the remainder must be the domain's own host;
            // another host, a sub-domain or a longer name is dropped.
            if (hostRx.find(mv, 0, h) && !domain->equalsHost(spanOf(mv, h.groups[1]), h)) continue;
            r.link = complete(*domain, mv, h);
        } else {
            r.link.assign(mv);
        }
        if (afterCapture) r.link = transform::baseSetupChange(r.link, 2, stage, report);
        out.push_back(std::move(r));
    }
    if (status == re::Status::LimitExceeded)
        std::cout << "getHyperlinksInfo: match limit reached, " << found << " links kept" << std::endl;
    if (out.empty()) return out;

    // Without the filter step the text itself serves for codes and remarks.
    std::vector<std::size_t> mapped;
    std::u32string filtered;
    std::u32string_view copy = text;
    if (stage.filterOrder != 0) {
        std::vector<std::size_t> positions;
        positions.reserve(out.size());
        for (const LinkRecord& x : out) positions.push_back(x.position);
        filtered = filteredCopy(text, positions, stage, report, mapped);
        copy = filtered;
    }
    const Keywords codeKw = keywordsOf(rule.extraction), pwKw = keywordsOf(rule.password);
    const int remarks = clampMode(rule.remarks, 6);
    const bool needLines = remarks != 0 || (codeKw.rx.valid() && clampMode(rule.excLocat, 2) == 0) ||
                           (pwKw.rx.valid() && clampMode(rule.pwLocat, 2) == 0);
    const LineIndex idx = needLines ? LineIndex(copy) : LineIndex();

    static constexpr std::u32string_view open = U"解压密码：【", close = U"】";
    for (std::size_t i = 0; i < out.size(); ++i) {
        LinkRecord& r = out[i];
        const std::size_t p = mapped.empty() ? r.position : mapped[i];
        r.code = locate(codeKw, copy, idx, p, INT_CODE_WINDOW, rule.excLocat, m);
        const std::u32string_view pw = locate(pwKw, copy, idx, p, INT_PASSWORD_WINDOW, rule.pwLocat, m);
        if (!pw.empty()) {
            std::u32string lines = remarksAt(idx, copy, p, remarks);
            r.remarks.reserve(open.size() + pw.size() + close.size() + lines.size());
            r.remarks.append(open).append(pw).append(close).append(lines);
        } else if (remarks != 0) {
            r.remarks = remarksAt(idx, copy, p, remarks);
        }
        r.type = rule.name;
    }
    return out;
}

void sortRecords(std::vector<LinkRecord>& records) {
    const auto less = [](const LinkRecord& a, const LinkRecord& b) {
        return std::tie(a.position, a.link, a.code, a.remarks, a.type) <
               std::tie(b.position, b.link, b.code, b.remarks, b.type);
    };
    // The records of one rule come in order already.
    if (std::is_sorted(records.begin(), records.end(), less)) return;
    std::stable_sort(records.begin(), records.end(), less);
}

std::u32string stripLineIndent(std::u32string_view t) {
    std::u32string out(t);
    stripLineIndentInPlace(out);
    return out;
}

void stripLineIndentInPlace(std::u32string& s) {
    // One pass that moves each line, without its leading white space, behind the reading
    // position; line breaks are found a few characters at a time.
    char32_t* const d = s.data();
    const std::size_t n = s.size();
    std::size_t w = 0, i = 0;
    while (i < n) {
        while (i < n && mayBeSpace(d[i]) && text::isSpace(d[i])) ++i; // the indentation (and empty lines)
        if (i == n) break;
        // The rest of the line up to and including its break.
        std::size_t e = i;
        for (;;) {
            e = nextMayBreak(d, e, n);
            if (e == n || text::isLineBreak(d[e])) break;
            ++e;
        }
        if (e < n) e += d[e] == U'\r' && e + 1 < n && d[e + 1] == U'\n' ? 2 : 1; // CR LF is one break
        if (w != i) std::memmove(d + w, d + i, (e - i) * sizeof(char32_t));
        w += e - i;
        i = e;
    }
    s.resize(w);
}

} // namespace quenlor::linkcapture
