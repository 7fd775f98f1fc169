#include "linkcapture/engine.h"

#include "base/regex.h"
#include "base/strings.h"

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
    // The line holding pos (the last line whose start is <= pos). Positions asked for in
    // increasing order are found by stepping on from the last answer.
    std::size_t lineOf(std::size_t pos) const {
        std::size_t l = hint_;
        if (l < starts_.size() && starts_[l] <= pos) {
            for (int k = 0; k < 8; ++k) {
                if (l + 1 == starts_.size() || starts_[l + 1] > pos) return hint_ = l;
                ++l;
            }
        }
        auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
        return hint_ = static_cast<std::size_t>(it - starts_.begin()) - 1;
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
    mutable std::size_t hint_ = 0;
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

// Classes of the code points of the Basic Multilingual Plane as the link patterns see
// them (Unicode classes, ignoring case), taken from PCRE2 itself so the two never
// disagree: [\w.], and the characters beyond ASCII that match an ASCII letter when case
// is ignored (such as U+017F, a long s).
struct CharTables {
    std::bitset<0x10000> wordOrDot, foldsToAscii;
};

const CharTables& charTables() {
    static const std::unique_ptr<CharTables> tables = [] {
        auto t = std::make_unique<CharTables>();
        std::u32string all(0x10000, U' ');
        for (char32_t c = 0; c < 0x10000; ++c)
            if (c < 0xD800 || c > 0xDFFF) all[c] = c;
        const re::Regex word(U"[\\w\\.]+", re::IgnoreCase | re::Multiline);
        for (const re::Match& m : word.findAll(all))
            for (std::size_t i = m.start(); i < m.end(); ++i) t->wordOrDot.set(i);
        const re::Regex letter(U"[a-z]+", re::IgnoreCase | re::Multiline);
        for (const re::Match& m : letter.findAll(std::u32string_view(all).substr(0x80)))
            for (std::size_t i = m.start(); i < m.end(); ++i) t->foldsToAscii.set(0x80 + i);
        return t;
    }();
    return *tables;
}

// How far a run behind the remainder's first place is given back by hand, one test per
// character.
constexpr std::size_t kMaxGiveBack = 64;

// Counts a code point of the other planes in: the scan it serves may go too far, never
// not far enough.
inline bool mayBeWordOrDot(const CharTables& t, char32_t c) { return c >= 0x10000 || t.wordOrDot[c]; }
// Counts a code point of the other planes out.
inline bool isWordOrDot(const CharTables& t, char32_t c) { return c < 0x10000 && t.wordOrDot[c]; }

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
// can look for quickly) finds q. From there the pattern is followed by hand: at each
// place where it may start, the scheme if it is there, then the greedy run, then the
// remainder at the end of the run or further back. The remainder matches nowhere between
// the search position and q, and at q it is known to match; only places after q need a
// test. Where the tables cannot decide (code points of the other planes, characters that
// may equal a scheme letter ignoring case), the pattern itself is searched from the first
// place where a match may start; a start after the search position cannot use \G, so
// there the pattern without it is used.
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
        restAt_ = re::Regex(U"(?:" + rest + U")", re::IgnoreCase | re::Multiline | re::AnchoredStart);
        if (later_.valid() && rest_.valid() && restAt_.valid()) {
            scheme_ = domain->scheme + U"://";
            tables_ = &charTables();
        }
    }
    bool valid() const { return rx_.valid(); }

    // The next match at or after pos, as Regex::find would give it for the link pattern.
    // Only the whole match (group 0) is filled in when the pattern is followed by hand.
    bool find(std::u32string_view t, std::size_t pos, unsigned options, re::Match& m, re::Status& st) const {
        if (!tables_ || options != 0) return rx_.find(t, pos, m, options, &st);
        if (!rest_.find(t, pos, q_, 0, &st)) return false;
        const std::size_t q = q_.start();
        std::size_t from = q;
        while (from > pos && mayBeWordOrDot(*tables_, t[from - 1])) --from;
        from = from >= pos + scheme_.size() ? from - scheme_.size() : pos;
        // Move on to the first place from which the pattern may start at all.
        if (from > pos)
            while (from < q && isWordOrDot(*tables_, t[from - 1]) && schemeAt(t, from) == No) ++from;
        std::size_t start = 0, end = 0;
        switch (follow(t, pos, from, q, q_.end(), start, end)) {
        case Yes:
            m.groups.assign(1, re::Span{static_cast<std::ptrdiff_t>(start), static_cast<std::ptrdiff_t>(end)});
            st = re::Status::Ok;
            return true;
        case No: // cannot happen: a match starts at q at the latest
        case Maybe: break;
        }
        return (from == pos ? rx_ : later_).find(t, from, m, 0, &st);
    }

private:
    enum Answer { No, Yes, Maybe };

    // Whether "scheme://" begins the text at s, ignoring case.
    Answer schemeAt(std::u32string_view t, std::size_t s) const {
        if (t.size() - s < scheme_.size()) return No;
        Answer a = Yes;
        for (std::size_t i = 0; i < scheme_.size(); ++i) {
            const char32_t c = t[s + i];
            if (c < 0x80) {
                if ((c >= U'A' && c <= U'Z' ? c + 32 : c) != scheme_[i]) return No;
            } else if (c >= 0x10000 || tables_->foldsToAscii[c]) {
                a = Maybe;
            } else {
                return No;
            }
        }
        return a;
    }

    // The first match starting in [from, q] (see the class comment).
    Answer follow(std::u32string_view t, std::size_t pos, std::size_t from, std::size_t q, std::size_t qEnd,
                  std::size_t& start, std::size_t& end) const {
        for (std::size_t s = from; s <= q; ++s) {
            const Answer scheme = schemeAt(t, s);
            if (scheme == Maybe) return Maybe;
            if (s != pos && s > 0 && scheme == No) { // otherwise the start is allowed anyway
                const char32_t c = t[s - 1];
                if (c >= 0x10000) return Maybe;
                if (tables_->wordOrDot[c]) continue;
            }
            Answer a = scheme == Yes ? runThenRest(t, s + scheme_.size(), q, qEnd, end) : No;
            if (a == No) a = runThenRest(t, s, q, qEnd, end);
            if (a == No) continue;
            start = s;
            return a;
        }
        return No;
    }

    // [\w.]* from a, then the remainder: the run is taken to its end and given back one
    // character at a time until the remainder matches.
    Answer runThenRest(std::u32string_view t, std::size_t a, std::size_t q, std::size_t qEnd, std::size_t& end) const {
        std::size_t e = a;
        for (; e < t.size(); ++e) {
            const char32_t c = t[e];
            if (c >= 0x10000) return Maybe;
            if (!tables_->wordOrDot[c]) break;
        }
        // A long run behind q is given back inside one search (and under its limits).
        if (e > q + kMaxGiveBack) return Maybe;
        for (std::size_t j = e;; --j) {
            if (j < q) return No;
            if (j == q) {
                end = qEnd;
                return Yes;
            }
            re::Status st = re::Status::Ok;
            if (restAt_.find(t, j, q2_, 0, &st)) {
                end = q2_.end();
                return Yes;
            }
            if (st != re::Status::NoMatch) return Maybe;
            if (j == a) return No;
        }
    }

    re::Regex rx_, later_, rest_, restAt_;
    std::u32string scheme_; // lower case: rectifyDomain takes only http, https and ftp
    const CharTables* tables_ = nullptr; // set when the remainder search is used
    mutable re::Match q_, q2_;
};

// The host check of a link match: the pattern ([\w.]+)R searched in the match alone, a match
// starting only where a run of word characters and dots starts (or at the start); its
// group is the host as written. When the remainder stands alone, its first place j0 in the
// link that follows a word character or dot is found with the remainder's own search; the
// run in front of j0 is where the pattern matches first, and the greedy run takes the last
// place up to the end of that run where the remainder matches. Code points of the other
// planes, whose class the table does not hold, and limit overruns go to the pattern itself.
class HostCheck {
public:
    explicit HostCheck(const std::u32string& rest) {
        rx_ = re::Regex(U"(?:\\G|(?<![\\w\\.]))([\\w\\.]+)(?:" + rest + U")", re::IgnoreCase);
        if (!rx_.valid() || !remainderStandsAlone(rest)) return;
        rest_ = re::Regex(U"(?:" + rest + U")", re::IgnoreCase);
        restAt_ = re::Regex(U"(?:" + rest + U")", re::IgnoreCase | re::AnchoredStart);
        if (rest_.valid() && restAt_.valid()) table_ = &charTables().wordOrDot;
    }
    bool valid() const { return rx_.valid(); }

    // The host written in front of the remainder; false when there is none.
    bool host(std::u32string_view mv, std::u32string_view& run, re::Match& m) const {
        if (table_) {
            switch (quick(mv, run, m)) {
            case 0: return false;
            case 1: return true;
            default: break;
            }
        }
        if (!rx_.find(mv, 0, m)) return false;
        run = spanOf(mv, m.groups[1]);
        return true;
    }

private:
    // 0 no host, 1 host found, 2 undecided.
    int quick(std::u32string_view mv, std::u32string_view& run, re::Match& m) const {
        const auto& table = *table_;
        re::Status st = re::Status::Ok;
        std::size_t j0 = 0;
        for (std::size_t from = 1;; from = j0 + 1) {
            if (from > mv.size()) return 0;
            if (!rest_.find(mv, from, m, 0, &st)) return st == re::Status::NoMatch ? 0 : 2;
            j0 = m.start();
            if (mv[j0 - 1] >= 0x10000) return 2;
            if (table[mv[j0 - 1]]) break;
        }
        std::size_t r = j0 - 1, e = j0;
        for (; r > 0; --r) {
            if (mv[r - 1] >= 0x10000) return 2;
            if (!table[mv[r - 1]]) break;
        }
        for (; e < mv.size(); ++e) {
            if (mv[e] >= 0x10000) return 2;
            if (!table[mv[e]]) break;
        }
        if (e > j0 + kMaxGiveBack) return 2; // a long run is given back inside one search
        std::size_t j = e;
        for (; j > j0; --j) {
            if (restAt_.find(mv, j, m, 0, &st)) break;
            if (st != re::Status::NoMatch) return 2;
        }
        run = mv.substr(r, j - r);
        return 1;
    }
    re::Regex rx_, rest_, restAt_;
    const std::bitset<0x10000>* table_ = nullptr; // set when the quick way is open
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
    const std::optional<HostCheck> hostCheck = domain ? std::optional<HostCheck>(rest) : std::nullopt;
    if (!search.valid() || (hostCheck && !hostCheck->valid())) {
        if (ok) *ok = false;
        return {};
    }

    // Codes, passwords and remarks come from the text itself, or from the filtered copy
    // when the filter step is on.
    const Keywords codeKw = keywordsOf(rule.extraction), pwKw = keywordsOf(rule.password);
    const int remarks = clampMode(rule.remarks, 6);
    const bool needLines = remarks != 0 || (codeKw.rx.valid() && clampMode(rule.excLocat, 2) == 0) ||
                           (pwKw.rx.valid() && clampMode(rule.pwLocat, 2) == 0);
    std::u32string_view copy = text;
    LineIndex idx;
    re::Match m, h;
    static constexpr std::u32string_view open = U"解压密码：【", close = U"】";
    const auto fill = [&](LinkRecord& r, std::size_t p) {
        r.code = locate(codeKw, copy, idx, p, INT_CODE_WINDOW, rule.excLocat, h);
        const std::u32string_view pw = locate(pwKw, copy, idx, p, INT_PASSWORD_WINDOW, rule.pwLocat, h);
        if (!pw.empty()) {
            std::u32string lines = remarksAt(idx, copy, p, remarks);
            r.remarks.reserve(open.size() + pw.size() + close.size() + lines.size());
            r.remarks.append(open).append(pw).append(close).append(lines);
        } else if (remarks != 0) {
            r.remarks = remarksAt(idx, copy, p, remarks);
        }
        r.type = rule.name;
    };
    // Without the filter each record is completed at once, while its part of the text is
    // still in the cache.
    const bool atOnce = stage.filterOrder == 0;

    // Visit the matches as Regex::findAll does; empty matches give no link.
    std::vector<LinkRecord> out;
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
            std::u32string_view run;
            if (hostCheck->host(mv, run, h) && !domain->equalsHost(run, h)) continue;
            r.link = complete(*domain, mv, h);
        } else {
            r.link.assign(mv);
        }
        if (afterCapture) r.link = transform::baseSetupChange(r.link, 2, stage, report);
        if (atOnce) {
            if (needLines && out.empty()) idx = LineIndex(copy);
            fill(r, b);
        }
        out.push_back(std::move(r));
    }
    if (status == re::Status::LimitExceeded)
        std::cout << "getHyperlinksInfo: match limit reached, " << found << " links kept" << std::endl;
    if (out.empty() || atOnce) return out;

    std::vector<std::size_t> positions, mapped;
    positions.reserve(out.size());
    for (const LinkRecord& x : out) positions.push_back(x.position);
    const std::u32string filtered = filteredCopy(text, positions, stage, report, mapped);
    copy = filtered;
    if (needLines) idx = LineIndex(copy);
    for (std::size_t i = 0; i < out.size(); ++i) fill(out[i], mapped[i]);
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
