#include "linkcapture/engine.h"

#include "base/regex.h"
#include "base/strings.h"
#include "linkcapture/linksearch.h"
#include "linkcapture/linktext.h"
#include "base/diagnostics.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

namespace quenlor::linkcapture {

namespace {

constexpr char32_t kMarker = U'\uFDD0'; // a noncharacter: marks link places through the filter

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

// Appends the remarks of the link at p to out.
void appendRemarks(std::u32string& out, const LineIndex& idx, std::u32string_view t, std::size_t p, int mode) {
    mode = clampMode(mode, 6);
    if (mode == 0) return;
    p = std::min(p, t.size());
    std::u32string_view lines[3];
    std::size_t count = 0;
    const std::size_t L = idx.lineOf(p);
    if (mode <= 3) {
        const std::size_t want = static_cast<std::size_t>(mode);
        if (p == 0) return;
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
        if (p >= t.size()) return;
        std::size_t e = std::max(p, idx.end(L));
        lines[count++] = t.substr(p, e - p);
        for (std::size_t j = L + 1; count < want && idx.exists(j); ++j)
            lines[count++] = t.substr(idx.start(j), idx.end(j) - idx.start(j));
    }
    std::size_t size = count ? count - 1 : 0;
    for (std::size_t i = 0; i < count; ++i) size += lines[i].size();
    out.reserve(out.size() + size);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out.push_back(U'\n');
        out.append(lines[i]);
    }
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A password goes into the remarks, in front of the lines, written so.
constexpr std::u32string_view kPasswordOpen = U"解压密码：【", kPasswordClose = U"】";

// The keyword patterns. The keywords are one atomic group, so that a quantifier inside
// them cannot nest into the repetition of the keywords; a label number N before a colon
// may follow them; the separator (colons and blanks, then perhaps an opening bracket) is
// possessive, since a code never begins with it.
//   N:        (?:(?:[0-9]{1,2}|[一二三四五六七八九十]{1,3})(?=[:：]))?+
//   code:     (?>(?:K)+)N[:：\s]*+[opener]?+([0-9a-z]+)
//   password: (?>(?:K)+)N(?:[:：\s]++[opener]?+|[opener]|(?=[0-9a-z]))([^\s<password ends>]+)
// A password written right after its keyword, with no separator, begins with a letter or
// a digit: "解压后即可观看" holds no password.
struct Keywords {
    re::Regex rx;          // invalid: no keywords, or keywords that do not compile
    std::size_t group = 0; // the code: the last group of the pattern
    bool valid() const { return rx.valid(); }
};

std::u32string classOf(std::u32string_view chars) {
    std::u32string s;
    for (char32_t c : chars) s += re::escape(std::u32string(1, c));
    return s;
}

// Keywords written as plain words between '|' ("解压|解压密码") in the order longest first:
// the keyword run is atomic, so a word in front of a longer one that it begins would hide
// the longer one ("解压密码：abc" would find no password). Any other keyword text stays as
// written.
std::u32string longestFirst(std::u32string_view keywords) {
    if (keywords.find_first_of(U"\\^$.?*+()[]{}") != std::u32string_view::npos) return std::u32string(keywords);
    std::vector<std::u32string_view> words;
    for (std::size_t from = 0;;) {
        const std::size_t bar = keywords.find(U'|', from);
        words.push_back(keywords.substr(from, bar == std::u32string_view::npos ? bar : bar - from));
        if (bar == std::u32string_view::npos) break;
        from = bar + 1;
    }
    std::stable_sort(words.begin(), words.end(), [](auto a, auto b) { return a.size() > b.size(); });
    std::u32string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out.push_back(U'|');
        out.append(words[i]);
    }
    return out;
}

Keywords keywordsOf(std::u32string_view keywords, bool password) {
    Keywords kw;
    // The keywords must compile by themselves: "a)|(b" would otherwise turn the pattern
    // around them into another one.
    if (keywords.empty() || !re::Regex::isValid(keywords)) return kw;
    std::u32string p = U"(?>(?:";
    p.append(longestFirst(keywords));
    p.append(U")+)");
    // A number right after the keyword and before a colon numbers it ("提取码1：1111",
    // "解压密码二：…"); it is not the code.
    p.append(U"(?:(?:[0-9]{1,2}|[一二三四五六七八九十]{1,3})(?=[:：]))?+");
    const std::u32string opener = U"[" + classOf(kCodeOpeners) + U"]";
    if (password)
        p.append(U"(?:[:：\\s]++" + opener + U"?+|" + opener + U"|(?=[0-9a-z]))([^\\s" + classOf(kPasswordEnds) +
                 U"]+)");
    else
        p.append(U"[:：\\s]*+" + opener + U"?+([0-9a-z]+)");
    kw.rx = re::Regex(p, re::IgnoreCase | re::Multiline);
    kw.group = kw.rx.valid() ? kw.rx.groupCount() : 0;
    return kw;
}

// A code found: its text and where it begins in the searched copy.
struct Hit {
    std::u32string_view text;
    std::size_t at = kNone;
    bool found() const { return at != kNone; }
};

// Every keyword match of the searched text, found once from the left; each link takes
// its codes from these by their places.
class KeywordHits {
public:
    KeywordHits() = default;
    KeywordHits(const Keywords& kw, std::u32string_view t, re::Match& m) {
        const re::Status st = detail::forEachMatch(kw.rx, t, m, [&](const re::Match& x) {
            const re::Span& g = x.groups[kw.group];
            if (g.matched() && g.end > g.start)
                hits_.push_back({x.start(), static_cast<std::size_t>(g.start), static_cast<std::size_t>(g.end)});
            return true;
        });
        limited_ = st != re::Status::Ok;
    }
    // The search ended at a limit overrun: the hits after it are missing.
    bool limited() const { return limited_; }
    // The first match that starts at or after from and whose code begins before limit; the
    // code is cut at end (the next link) at the latest.
    Hit first(std::u32string_view t, std::size_t from, std::size_t end, std::size_t limit) const {
        const std::size_t i = firstFrom(from);
        if (i == hits_.size() || hits_[i].code >= limit || hits_[i].code >= end) return {};
        return {t.substr(hits_[i].code, std::min(hits_[i].codeEnd, end) - hits_[i].code), hits_[i].code};
    }
    // The last match that starts at or after from and whose code begins before end (the
    // link); the code is cut there.
    Hit last(std::u32string_view t, std::size_t from, std::size_t end) const {
        for (std::size_t i = firstFrom(end); i > 0;) {
            const H& h = hits_[--i];
            if (h.start < from) break;
            if (h.code < end) return {t.substr(h.code, std::min(h.codeEnd, end) - h.code), h.code};
        }
        return {};
    }

private:
    struct H {
        std::size_t start, code, codeEnd;
    };
    // The first match starting at or after p. The links ask in text order, so the search
    // steps on from the last answer when it is near.
    std::size_t firstFrom(std::size_t p) const {
        std::size_t i = std::min(hint_, hits_.size());
        if ((i == 0 || hits_[i - 1].start < p) && (i == hits_.size() || hits_[i].start >= p)) return i;
        for (int k = 0; k < 4 && i < hits_.size() && hits_[i].start < p; ++k) ++i;
        if ((i == 0 || hits_[i - 1].start < p) && (i == hits_.size() || hits_[i].start >= p)) return hint_ = i;
        const auto it = std::lower_bound(hits_.begin(), hits_.end(), p,
                                         [](const H& h, std::size_t q) { return h.start < q; });
        return hint_ = static_cast<std::size_t>(it - hits_.begin());
    }
    std::vector<H> hits_;
    mutable std::size_t hint_ = 0;
    bool limited_ = false;
};

// Where one link stands in the searched copy, and how far its windows may reach: from the
// end of the link before it to the start of the link after it.
struct Place {
    std::size_t start = 0, end = 0; // the link
    std::size_t lo = 0, hi = 0;     // the neighbours
};

// One link's search for one kind (code or password): the hits on both sides, the
// location chosen by its rule, and the result.
struct Slot {
    Hit after, before, chosen;
    int where = 0;
};

// The hits of one link on the sides its location asks for.
Slot slotOf(const KeywordHits& hits, std::u32string_view t, const Place& p, std::size_t size, int where) {
    Slot s;
    s.where = clampMode(where, 2);
    if (s.where != 1) s.after = hits.first(t, p.start, p.hi, std::min(p.hi, p.start + size));
    if (s.where != 2) s.before = hits.last(t, std::max(p.lo, p.start > size ? p.start - size : 0), p.start);
    return s;
}

// "链接前" takes the code before the link, "链接后" the one after it. "自动" pairs codes and
// links over the whole capture: the side on which more links find a code (after on a tie)
// is the side on which this text writes its codes, and every link takes the code on that
// side. A link without one there takes the code on the other side if no link took that
// code on its own side and the code is not a repetition of the code of the link on that
// side ("…?pwd=ab12 提取码：ab12" ahead of a link without code). starts[i] is where slot i's
// link begins, own[i] the code written in it (it goes before any keyword's). beforeSide:
// the side "自动" takes (codesBefore of all the capture's slots).
struct SideCount {
    std::size_t after = 0, before = 0;
    void add(const Slot& s) {
        if (s.where == 0) after += s.after.found(), before += s.before.found();
    }
    void add(const SideCount& n) { after += n.after, before += n.before; }
    bool beforeSide() const { return before > after; }
};

bool codesBefore(const std::vector<Slot>& slots) {
    SideCount n;
    for (const Slot& s : slots) n.add(s);
    return n.beforeSide();
}

void pairSlots(std::vector<Slot>& slots, const std::vector<std::size_t>& starts,
               const std::vector<std::u32string_view>& own, bool beforeSide) {
    std::vector<std::size_t> taken;
    bool fallback = false;
    for (Slot& s : slots) {
        const bool b = s.where == 1 || (s.where == 0 && beforeSide);
        s.chosen = b ? s.before : s.after;
        if (s.chosen.found()) taken.push_back(s.chosen.at);
        fallback |= s.where == 0 && !s.chosen.found() && (beforeSide ? s.after : s.before).found();
    }
    if (!fallback) return;
    std::sort(taken.begin(), taken.end());
    // The links in text order, for the neighbour on the other side.
    std::vector<std::size_t> order(slots.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return starts[a] < starts[b]; });
    const auto codeOf = [&](std::size_t i) { return !own[i].empty() ? own[i] : slots[i].chosen.text; };
    std::vector<Hit> picked(slots.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        const Slot& s = slots[i];
        if (s.where != 0 || s.chosen.found()) continue;
        const Hit& other = beforeSide ? s.after : s.before;
        if (!other.found() || std::binary_search(taken.begin(), taken.end(), other.at)) continue;
        // The nearest link on that side (links of several rules may share a start).
        std::optional<std::size_t> near;
        if (beforeSide) {
            for (std::size_t j = k + 1; j < order.size() && !near; ++j)
                if (starts[order[j]] > starts[i]) near = order[j];
        } else {
            for (std::size_t j = k; j > 0 && !near; --j)
                if (starts[order[j - 1]] < starts[i]) near = order[j - 1];
        }
        if (near && codeOf(*near) == other.text) continue;
        picked[i] = other;
    }
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (picked[i].found()) slots[i].chosen = picked[i];
}

} // namespace

// The text in which codes, passwords and remarks are sought: the text itself, or a copy
// read from the markup and passed through the stage's filter, with every link's place
// carried over by marks set in the text before (so each link keeps its place even when
// the filter or the markup changes the length of the text in front of it).
class SearchedText {
public:
    SearchedText(const std::u32string& text, const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                 const CaptureOptions& o, transform::StageReport* report)
        : formatted_(o.formatted) {
        const bool filter = o.stage.filterOrder != 0;
        if (!filter && !formatted_) {
            view_ = text; // the places are those of the text
        } else {
            for (const auto& [b, e] : spans) {
                bounds_.push_back(b);
                bounds_.push_back(e);
            }
            std::sort(bounds_.begin(), bounds_.end());
            bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
            std::u32string marked;
            marked.reserve(text.size() + bounds_.size());
            std::size_t from = 0;
            const auto append = [&](std::size_t to) {
                for (std::size_t k = from; k < to; ++k) marked.push_back(text[k] == kMarker ? 0xFFFD : text[k]);
                from = to;
            };
            for (std::size_t p : bounds_) {
                append(p);
                marked.push_back(kMarker);
            }
            append(text.size());
            if (formatted_) {
                marked = readMarkup(marked, kMarker);
                stripLineIndentInPlace(marked);
            }
            if (filter) {
                std::u32string filtered = transform::filterText(marked, o.stage, report);
                if (static_cast<std::size_t>(std::count(filtered.begin(), filtered.end(), kMarker)) == bounds_.size()) {
                    marked = std::move(filtered);
                } else {
                    // The filter took marks away: filter the pieces between them one by one.
                    std::u32string pieces;
                    std::size_t a = 0;
                    for (std::size_t k = marked.find(kMarker); k != std::u32string::npos; k = marked.find(kMarker, a)) {
                        pieces += transform::filterText(marked.substr(a, k - a), o.stage, report);
                        pieces.push_back(kMarker);
                        a = k + 1;
                    }
                    pieces += transform::filterText(marked.substr(a), o.stage, report);
                    marked = std::move(pieces);
                }
            }
            copy_.reserve(marked.size());
            for (char32_t c : marked) {
                if (c == kMarker)
                    mapped_.push_back(copy_.size());
                else
                    copy_.push_back(c);
            }
            view_ = copy_;
        }
        // The links' places in the copy, by start and by end, for the neighbour bounds.
        starts_.reserve(spans.size());
        ends_.reserve(spans.size());
        for (const auto& [b, e] : spans) {
            starts_.push_back(map(b));
            ends_.push_back(map(e));
        }
        // One rule's links come in order already.
        if (!std::is_sorted(starts_.begin(), starts_.end())) std::sort(starts_.begin(), starts_.end());
        if (!std::is_sorted(ends_.begin(), ends_.end())) std::sort(ends_.begin(), ends_.end());
    }

    std::u32string_view text() const { return view_; }
    bool formatted() const { return formatted_; }
    // A link boundary's place in the copy.
    std::size_t map(std::size_t p) const {
        if (mapped_.empty()) return p;
        const auto it = std::lower_bound(bounds_.begin(), bounds_.end(), p);
        return mapped_[static_cast<std::size_t>(it - bounds_.begin())];
    }
    // The link's place with its neighbours: the latest end of a link before it and the
    // earliest start of a link after it (links overlapping it do not count).
    Place place(std::size_t b, std::size_t e) const {
        Place p{map(b), map(e), 0, view_.size()};
        // An empty link (one written in a tag) must not bound itself.
        const bool empty = p.start == p.end;
        const std::size_t lo = empty ? firstAt(ends_, p.start, false, loHint_) : firstAt(ends_, p.start, true, loHint_);
        if (lo > 0) p.lo = ends_[lo - 1];
        const std::size_t hi = empty ? firstAt(starts_, p.end, true, hiHint_) : firstAt(starts_, p.end, false, hiHint_);
        if (hi < starts_.size()) p.hi = starts_[hi];
        return p;
    }
    const LineIndex& lines() const {
        if (!lines_) lines_.emplace(view_);
        return *lines_;
    }

private:
    // The first element of v above p (above is set) or at least p; the links ask in text
    // order, so the search steps on from the last answer when it is near.
    static std::size_t firstAt(const std::vector<std::size_t>& v, std::size_t p, bool above, std::size_t& hint) {
        const auto before = [&](std::size_t x) { return above ? x <= p : x < p; };
        std::size_t i = std::min(hint, v.size());
        for (int k = 0; k < 4 && i < v.size() && before(v[i]); ++k) ++i;
        if ((i == 0 || before(v[i - 1])) && (i == v.size() || !before(v[i]))) return hint = i;
        const auto it = above ? std::upper_bound(v.begin(), v.end(), p) : std::lower_bound(v.begin(), v.end(), p);
        return hint = static_cast<std::size_t>(it - v.begin());
    }

    bool formatted_ = false;
    std::u32string copy_;
    std::u32string_view view_;
    std::vector<std::size_t> bounds_, mapped_; // boundaries in the text, their places in the copy
    std::vector<std::size_t> starts_, ends_;
    mutable std::size_t loHint_ = 0, hiHint_ = 0;
    mutable std::optional<LineIndex> lines_;
};

CaptureText::CaptureText(const std::u32string& text, const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                         const CaptureOptions& options, transform::StageReport* report)
    : d(std::make_unique<SearchedText>(text, spans, options, report)) {}

CaptureText::~CaptureText() = default;

std::vector<LinkRecord> CaptureText::records(const std::vector<LinkRule>& rules,
                                             std::vector<std::vector<FoundLink>> found) const {
    const SearchedText& st = *d;
    const std::u32string_view t = st.text();
    const std::size_t nRules = std::min(rules.size(), found.size());
    std::vector<std::vector<Place>> places(nRules);
    for (std::size_t r = 0; r < nRules; ++r) {
        std::vector<FoundLink>& links = found[r];
        std::vector<Place>& ps = places[r];
        ps.reserve(links.size());
        for (const FoundLink& f : links) ps.push_back(st.place(f.start, f.end));
        if (!st.formatted()) continue;
        // A link written in a tag (href="…") and again as the text of its element is one
        // link: the one in the tag goes.
        std::size_t w = 0;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const Place& p = ps[i];
            const bool inTag = p.start == p.end;
            if (inTag && i + 1 < links.size() && links[i + 1].link == links[i].link &&
                std::all_of(t.begin() + p.end, t.begin() + std::max(p.end, ps[i + 1].start),
                            [](char32_t c) { return text::isSpace(c); }))
                continue;
            if (w != i) {
                links[w] = std::move(links[i]);
                ps[w] = ps[i];
            }
            ++w;
        }
        links.resize(w);
        ps.resize(w);
    }

    // The first and the last link of the capture, and whether it holds several.
    const Place* first = nullptr;
    const Place* last = nullptr;
    bool several = false;
    for (const auto& ps : places)
        for (const Place& p : ps) {
            if (first && p.start != first->start) several = true;
            if (!first || p.start < first->start) first = &p;
            if (!last || p.start > last->start) last = &p;
        }

    re::Match m;
    std::vector<Keywords> codeKw, pwKw;
    std::vector<KeywordHits> codeHits(nRules), pwHits(nRules);
    std::vector<Slot> codes, passwords; // by rule, then by link
    std::size_t total = 0;
    for (const auto& ps : places) total += ps.size();
    codes.reserve(total);
    passwords.reserve(total);
    for (std::size_t r = 0; r < nRules; ++r) {
        codeKw.push_back(keywordsOf(rules[r].extraction, false));
        pwKw.push_back(keywordsOf(rules[r].password, true));
        if (places[r].empty()) continue;
        if (codeKw[r].valid()) codeHits[r] = KeywordHits(codeKw[r], t, m);
        if (pwKw[r].valid()) pwHits[r] = KeywordHits(pwKw[r], t, m);
        for (const Place& p : places[r]) {
            codes.push_back(codeKw[r].valid() ? slotOf(codeHits[r], t, p, INT_CODE_WINDOW, rules[r].excLocat) : Slot{});
            passwords.push_back(pwKw[r].valid() ? slotOf(pwHits[r], t, p, INT_PASSWORD_WINDOW, rules[r].pwLocat)
                                                : Slot{});
        }
    }
    std::vector<std::size_t> starts;
    std::vector<std::u32string_view> ownCodes, noCodes;
    starts.reserve(total);
    for (std::size_t r = 0; r < nRules; ++r)
        for (std::size_t i = 0; i < places[r].size(); ++i) {
            starts.push_back(places[r][i].start);
            ownCodes.push_back(found[r][i].code);
        }
    noCodes.resize(total);
    pairSlots(codes, starts, ownCodes, codesBefore(codes));
    pairSlots(passwords, starts, noCodes, codesBefore(passwords));

    // One password for all: a capture of several links and exactly one password that no
    // link's own line or the text between the links holds (above the first link's line or
    // below the last one's, as "以上全部解压密码：…"): every link without a password of its
    // own gets it.
    if (several) {
        const LineIndex& idx = st.lines();
        const std::size_t headEnd = std::min(first->start, idx.start(idx.lineOf(first->start)));
        const std::size_t headFrom = std::max(
            first->lo, first->start > INT_PASSWORD_WINDOW ? first->start - INT_PASSWORD_WINDOW : 0);
        const std::size_t tailFrom = std::max(last->end, idx.end(idx.lineOf(last->end)));
        const std::size_t tailEnd = last->hi;
        const std::size_t tailLimit = std::min(last->hi, last->start + INT_PASSWORD_WINDOW);
        std::size_t k = 0;
        for (std::size_t r = 0; r < nRules; ++r) {
            const std::size_t n = places[r].size();
            if (pwKw[r].valid()) {
                const Hit head = pwHits[r].last(t, headFrom, headEnd);
                const Hit tail = pwHits[r].first(t, tailFrom, tailEnd, tailLimit);
                std::optional<Hit> all;
                if (head.found() != tail.found())
                    all = head.found() ? head : tail;
                else if (head.found() && head.text == tail.text)
                    all = head;
                if (all)
                    for (std::size_t i = k; i < k + n; ++i)
                        if (!passwords[i].chosen.found()) passwords[i].chosen = *all;
            }
            k += n;
        }
    }

    std::vector<LinkRecord> out;
    out.reserve(codes.size());
    std::size_t k = 0, remarksTotal = 0;
    for (std::size_t r = 0; r < nRules; ++r) {
        const LinkRule& rule = rules[r];
        const int remarks = clampMode(rule.remarks, 6);
        for (std::size_t i = 0; i < found[r].size(); ++i, ++k) {
            FoundLink& f = found[r][i];
            LinkRecord rec;
            rec.position = f.start;
            rec.link = std::move(f.link);
            // A code written in the link comes before any keyword's.
            if (codeKw[r].valid())
                rec.code = !f.code.empty() ? std::move(f.code) : std::u32string(codes[k].chosen.text);
            if (passwords[k].chosen.found())
                rec.remarks.append(kPasswordOpen).append(passwords[k].chosen.text).append(kPasswordClose);
            if (remarks) appendRemarks(rec.remarks, st.lines(), t, places[r][i].start, remarks);
            remarksTotal += rec.remarks.size();
            if (remarksTotal > INT_REMARKS_TOTAL) throw RemarksTooLarge();
            rec.type = rule.name;
            out.push_back(std::move(rec));
        }
    }
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>> spansOf(const std::vector<FoundLink>& found) {
    std::vector<std::pair<std::size_t, std::size_t>> s;
    s.reserve(found.size());
    for (const FoundLink& f : found) s.emplace_back(f.start, f.end);
    return s;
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

bool isCorrectRegular(std::u32string_view pattern) { return re::Regex::isValid(pattern); }

std::u32string rectifyDomain(std::u32string_view domain) {
    static const re::Regex withScheme(U"\\A((?:http|https|ftp)://\\w+\\.[-\\.\\w]+)/?\\z");
    static const re::Regex bareHost(U"\\A(\\w+\\.[-\\.\\w]+)/?");
    if (auto m = withScheme.search(domain)) return m->str(domain, 1);
    if (auto m = bareHost.search(domain)) return U"http://" + m->str(domain, 1);
    return {};
}

std::u32string getRemarks(std::u32string_view text, std::size_t position, int mode) {
    std::u32string out;
    if (clampMode(mode, 6) == 0) return out;
    appendRemarks(out, LineIndex(text), text, position, mode);
    return out;
}

std::u32string linkCode(std::u32string_view link) {
    static constexpr std::u32string_view names[] = {U"pwd=", U"password="};
    const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; };
    for (std::size_t i = 0; i < link.size(); ++i) {
        const char32_t c = link[i];
        if (c != U'?' && c != U'&' && c != U'#') continue;
        for (std::u32string_view name : names) {
            if (link.size() - i - 1 < name.size()) continue;
            std::size_t k = 0;
            while (k < name.size() && lower(link[i + 1 + k]) == name[k]) ++k;
            if (k < name.size()) continue;
            const std::size_t from = i + 1 + k;
            std::size_t to = from;
            while (to < link.size() && link[to] != U'&' && link[to] != U'#') ++to;
            if (to > from) return std::u32string(link.substr(from, to - from));
        }
    }
    return {};
}

namespace {

// Where a link found as the run of its expression really ends, and the link sought again
// there when that is earlier:
// - ASCII punctuation that ends a sentence or clause (. , ; : ! ?) at its end belongs to the
//   text ("见 https://…/abc." and "https://…/abc, 提取码…"), though an address may hold it;
// - a closing ASCII bracket at its end that the link does not open, as in "(https://…)",
//   "[https://…]" or "https://…/abc) 提取码…", belongs to the text; one the link opens stays
//   ("https://…/A_(b)");
// - a link written in single quotes, "'https://…'", takes the closing one into its run: when
//   the character in front of the link is a quote and the link holds no other, the last one
//   is not part of the link.
// The link is kept as found when nothing is found in the shorter text.
void trimLinkEnds(std::u32string_view t, const detail::LinkFinder& finder, std::vector<FoundLink>& links) {
    const auto punctuation = [](char32_t c) {
        return c == U'.' || c == U',' || c == U';' || c == U':' || c == U'!' || c == U'?';
    };
    for (FoundLink& f : links) {
        std::size_t end = f.end;
        bool quoted = f.start > 0 && t[f.start - 1] == U'\'';
        while (end > f.start + 1) {
            const char32_t last = t[end - 1];
            if (punctuation(last)) {
                --end;
                continue;
            }
            const std::u32string_view link = t.substr(f.start, end - f.start);
            if (last == U')' || last == U']') {
                const char32_t opener = last == U')' ? U'(' : U'[';
                if (std::count(link.begin(), link.end(), opener) >= std::count(link.begin(), link.end(), last)) break;
                --end;
                continue;
            }
            if (!quoted || last != U'\'' || std::count(link.begin(), link.end(), U'\'') != 1) break;
            --end;
            quoted = false; // one quote stands in front of the link
        }
        if (end == f.end) continue;
        re::Status st = re::Status::Ok;
        std::vector<FoundLink> again = finder.find(t.substr(f.start, end - f.start), st);
        if (again.empty() || again.front().start != 0) continue;
        f.end = f.start + again.front().end;
        f.link = std::move(again.front().link);
    }
}

} // namespace

bool findLinks(const std::u32string& text, const LinkRule& rule, const CaptureOptions& options,
               std::vector<FoundLink>& out, transform::StageReport* report) {
    out.clear();
    const detail::LinkFinder finder(rule.expression, rule.domain);
    if (!finder.valid()) return false;
    // In formatted text a reference to a blank or a stop character ends a link.
    const std::u32string blanked = options.formatted ? markupForLinks(text) : std::u32string();
    const std::u32string_view searched = blanked.empty() ? std::u32string_view(text) : std::u32string_view(blanked);
    re::Status status = re::Status::Ok;
    out = finder.find(searched, status);
    if (status == re::Status::LimitExceeded)
        diagnostics::Line() << "findLinks: match limit reached, " << out.size() << " links kept";
    trimLinkEnds(searched, finder, out);
    const transform::StageOptions& stage = options.stage;
    const bool afterCapture = stage.filterOrder == 2 || stage.convertOrder == 2 || stage.replaceOrder == 2;
    for (FoundLink& f : out) {
        if (options.formatted) f.link = decodeCharacterReferences(f.link);
        if (!rule.extraction.empty()) f.code = linkCode(f.link);
        if (afterCapture) f.link = transform::baseSetupChange(f.link, 2, stage, report);
    }
    return true;
}

std::vector<LinkRecord> getHyperlinksInfo(const std::u32string& text, const LinkRule& rule,
                                          const CaptureOptions& options, transform::StageReport* report, bool* ok) {
    std::vector<FoundLink> found;
    const bool compiled = findLinks(text, rule, options, found, report);
    if (ok) *ok = compiled;
    if (!compiled || found.empty()) return {};
    const CaptureText searched(text, spansOf(found), options, report);
    std::vector<std::vector<FoundLink>> all;
    all.push_back(std::move(found));
    return searched.records({rule}, std::move(all));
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

// ---- one rule over a large text, in pieces ---------------------------------------------
//
// The text is cut only just after a line feed that the indentation removal keeps (the
// character in front of it is not blank, or is a CR after one that is not), so every piece
// begins a line of the stripped text and the stripped pieces put together are the
// stripped text. A link never holds a line feed (capturesInPieces), so the links of a piece
// together with whole lines around it are the links of the text there. A keyword match
// crosses a line feed only in the blanks and colons between keyword (and its number) and
// code; a cut where the text in front does not end in a keyword, a number and such blanks
// ("clean") is crossed by no keyword match, so the keyword matches searched from a clean
// cut to a clean cut are those of the whole text there. A piece is searched with at least
// INT_PASSWORD_WINDOW characters and three line feeds of the text on either side (from a
// clean cut to a clean cut): enough for the windows, neighbour links and remarks of the
// links that start in it. What is decided over the whole capture (which side "自动" takes,
// the one password for all) is decided once every piece is done.

namespace {

bool isRunChar(char32_t c) {
    return (c >= U'0' && c <= U'9') ||
           std::u32string_view(U"一二三四五六七八九十").find(c) != std::u32string_view::npos;
}

bool staysInLine(std::u32string_view e) {
    if (e.empty()) return false;
    bool atom = false; // the character before may take '?' or '+'
    for (std::size_t i = 0; i < e.size(); ++i) {
        const char32_t c = e[i];
        if (c == U'*') {
            const char32_t next = i + 1 < e.size() ? e[i + 1] : 0;
            if (next == U'{') return false;
            if (next == U'?' || next == U'+') ++i;
            atom = false;
            continue;
        }
        if (c == U'?' || c == U'+') {
            if (!atom) return false;
            atom = false;
            continue;
        }
        if (c == U'\\') {
            if (i + 1 == e.size()) return false;
            const char32_t next = e[++i];
            const bool punctuation = (next >= U'!' && next <= U'/') || (next >= U':' && next <= U'@') ||
                                     (next >= U'[' && next <= U'`') || (next >= U'{' && next <= U'~');
            if (!punctuation) return false;
        } else if (std::u32string_view(U"^$|()[]{}").find(c) != std::u32string_view::npos || text::isSpace(c)) {
            return false;
        }
        atom = true;
    }
    return true;
}

// Keywords written as words between '|', none empty, none holding a blank or a character
// that means more than itself in an expression. 0 when they are not; else the longest
// word's length.
std::size_t plainWordsLength(std::u32string_view k) {
    if (k.find_first_of(U"\\^$.?*+()[]{}") != std::u32string_view::npos) return 0;
    std::size_t longest = 0;
    for (std::size_t from = 0;;) {
        const std::size_t bar = std::min(k.find(U'|', from), k.size());
        if (bar == from) return 0;
        for (std::size_t i = from; i < bar; ++i)
            if (text::isSpace(k[i])) return 0;
        longest = std::max(longest, bar - from);
        if (bar == k.size()) return longest;
        from = bar + 1;
    }
}

struct ReadFailed {};

// The tests of a cut, and the cuts of a source.
class Cuts {
public:
    Cuts(const ByteSource& src, const LinkRule& rule) : src_(src), size_(src.size()) {
        for (const std::u32string* k : {&rule.extraction, &rule.password}) {
            if (k->empty()) continue;
            ends_.push_back({re::Regex(U"(?:" + *k + U")\\z", re::IgnoreCase | re::Multiline), plainWordsLength(*k)});
        }
    }
    std::size_t size() const { return size_; }

    // The first cut at or after n (the end of the text counts as one); with before, the
    // first one before that, or kNone.
    std::size_t atOrAfter(std::size_t n, std::size_t before = kNone) {
        if (n == 0 || n >= size_) return n < before ? std::min(n, size_) : kNone;
        std::size_t p = n - 1; // a line feed at p gives the cut p + 1
        const std::size_t end = std::min(size_, before == kNone ? kNone : before - 1);
        while (p < end) {
            const std::size_t got = std::min<std::size_t>(kScan, end - p);
            readInto(scan_, p, got);
            for (std::size_t i = 0; i < got; ++i)
                if (scan_[i] == '\n' && clean(p + i + 1)) return p + i + 1;
            p += got;
        }
        return before == kNone ? size_ : kNone;
    }
    // The last cut at or before n (the start of the text counts as one).
    std::size_t atOrBefore(std::size_t n) {
        n = std::min(n, size_);
        std::size_t p = n; // line feeds below p
        while (p > 0) {
            const std::size_t from = p > kScan ? p - kScan : 0;
            readInto(scan_, from, p - from);
            for (std::size_t i = p - from; i > 0; --i)
                if (scan_[i - 1] == '\n' && clean(from + i)) return from + i;
            p = from;
        }
        return 0;
    }

private:
    static constexpr std::size_t kScan = 4096, kWindow = 1024;

    void readInto(std::string& buf, std::size_t at, std::size_t n) const {
        buf.resize(n);
        if (n && !src_.read(at, n, buf.data())) throw ReadFailed{};
    }

    // Whether the line feed just before x (0 < x < size) is a clean cut.
    bool clean(std::size_t x) {
        if (x >= size_) return true;
        std::size_t w = x > kWindow ? x - kWindow : 0;
        readInto(window_, w, x - w);
        std::size_t skip = 0; // a window starts at the first byte of a character
        while (skip < 3 && skip < window_.size() && (static_cast<unsigned char>(window_[skip]) & 0xC0) == 0x80) ++skip;
        const bool whole = w == 0; // the window begins the text
        text::assignFromUtf8(t_, std::string_view(window_).substr(skip));
        if (t_.size() < 2) return false;
        std::size_t j = t_.size() - 2; // the character before the line feed
        if (t_[j] == U'\r') {
            if (j == 0) return false;
            --j;
        }
        if (text::isSpace(t_[j])) return false; // the line feed goes with the indentation
        if (ends_.empty()) return true;
        // Back over the blanks and colons in front of the line feed, then over a number.
        std::size_t s = t_.size() - 1;
        while (s > 0 && (t_[s - 1] == U':' || t_[s - 1] == U'：' || text::isSpace(t_[s - 1]))) --s;
        while (s > 0 && isRunChar(t_[s - 1])) --s;
        if (s == 0 && !whole) return false;
        for (const auto& [rx, longest] : ends_) {
            if (!rx.valid()) return false;
            for (std::size_t y = std::max<std::size_t>(s, 1); y < t_.size(); ++y) {
                if (text::isSpace(t_[y - 1])) continue;
                if (y < longest && !whole) return false;
                const std::size_t from = y > longest ? y - longest : 0;
                if (rx.find(std::u32string_view(t_).substr(from, y - from), 0, m_)) return false;
            }
        }
        return true;
    }

    const ByteSource& src_;
    std::size_t size_;
    std::vector<std::pair<re::Regex, std::size_t>> ends_; // a keyword ending the text; longest word
    std::string scan_, window_;
    std::u32string t_;
    re::Match m_;
};

struct StoredHit {
    std::uint32_t off = 0, len = 0; // in PieceResult::codes
    std::size_t at = kNone;         // in the piece's searched text
};

struct PieceLink {
    std::uint32_t link = 0, linkLen = 0, remarks = 0, remarksLen = 0; // UTF-8, in PieceResult::bytes
    std::uint32_t own = 0, ownLen = 0;                                // the code written in the link
    std::size_t start = 0, remarksChars = 0;
    StoredHit codeAfter, codeBefore, pwAfter, pwBefore;
};

struct PieceResult {
    std::size_t ownStart = 0, ownLength = 0; // the piece's own part in its searched text
    std::string bytes;
    std::u32string codes;
    std::vector<PieceLink> links;
    StoredHit head, tail; // the one password for all, above the first link and below the last
    SideCount codeSides, pwSides;
    std::string out; // the records as written
    std::size_t passwordChars = 0;
};

class PieceWorker {
public:
    PieceWorker(const ByteSource& src, const LinkRule& rule)
        : rule_(rule), cuts_(src, rule), src_(src), finder_(rule.expression, rule.domain),
          codeKw_(keywordsOf(rule.extraction, false)), pwKw_(keywordsOf(rule.password, true)) {}
    bool valid() const { return finder_.valid(); }

    // The links that start in the piece of bytes [n0, n1) (moved to cuts); false when a
    // search ran into its limits.
    enum Outcome { Searched, Limited, OverCap };
    Outcome run(std::size_t n0, std::size_t n1, PieceResult& out, std::atomic<std::size_t>& remarksChars) {
        const std::size_t size = cuts_.size();
        // No cut in [n0, n1): the piece is empty (its text goes with the piece before).
        const std::size_t x0 = cuts_.atOrAfter(n0, n1);
        if (x0 == kNone) return Searched;
        const std::size_t x1 = cuts_.atOrAfter(n1);
        if (x0 >= x1) return Searched;
        std::size_t A = 0, B = 0;
        // The text around is read in a margin that grows until it holds enough; small pieces
        // begin with a small one.
        for (std::size_t margin = std::clamp<std::size_t>((n1 - n0) / 8, 64, 4096);; margin *= 4) {
            const std::size_t c0 = x0 == 0 ? 0 : cuts_.atOrBefore(x0 > margin ? x0 - margin : 0);
            const std::size_t c1 = x1 == size ? size : cuts_.atOrAfter(std::min(size, x1 + margin));
            bytes_.resize(c1 - c0);
            if (!src_.read(c0, c1 - c0, bytes_.data())) throw ReadFailed{};
            text_.clear();
            const std::string_view b = bytes_;
            append(b.substr(0, x0 - c0));
            A = text_.size();
            append(b.substr(x0 - c0, x1 - x0));
            B = text_.size();
            append(b.substr(x1 - c0));
            const auto enough = [&](std::size_t from, std::size_t to) {
                return to - from >= kReach && std::count(text_.begin() + from, text_.begin() + to, U'\n') >= 3;
            };
            if ((c0 == 0 || enough(0, A)) && (c1 == size || enough(B, text_.size()))) break;
        }
        out.ownStart = A;
        out.ownLength = B - A;
        const std::u32string_view t = text_;
        re::Status status = re::Status::Ok;
        std::vector<FoundLink> found = finder_.find(t, status);
        if (status != re::Status::Ok) return Limited; // a limit overrun or an error ends the whole search
        const auto own0 = std::lower_bound(found.begin(), found.end(), A,
                                           [](const FoundLink& f, std::size_t p) { return f.start < p; });
        const auto own1 = std::lower_bound(own0, found.end(), B,
                                           [](const FoundLink& f, std::size_t p) { return f.start < p; });
        if (own0 == own1) return Searched;
        trimLinkEnds(t, finder_, found);
        const std::size_t i0 = static_cast<std::size_t>(own0 - found.begin()),
                          i1 = static_cast<std::size_t>(own1 - found.begin());
        const SearchedText st(text_, spansOf(found), CaptureOptions{}, nullptr);
        KeywordHits codeHits, pwHits;
        if (codeKw_.valid()) codeHits = KeywordHits(codeKw_, t, m_);
        if (pwKw_.valid()) pwHits = KeywordHits(pwKw_, t, m_);
        if (codeHits.limited() || pwHits.limited()) return Limited;
        const auto store = [&](const Hit& h) {
            StoredHit s;
            if (!h.found()) return s;
            s.off = static_cast<std::uint32_t>(out.codes.size());
            s.len = static_cast<std::uint32_t>(h.text.size());
            s.at = h.at;
            out.codes.append(h.text);
            return s;
        };
        const int remarks = clampMode(rule_.remarks, 6);
        out.links.reserve(i1 - i0);
        for (std::size_t i = 0; i < found.size(); ++i) {
            const FoundLink& f = found[i];
            const Place p = st.place(f.start, f.end);
            if (i < i0 || i >= i1) continue; // places asked in text order keep the search short
            PieceLink& l = out.links.emplace_back();
            l.start = p.start;
            if (codeKw_.valid()) {
                const Slot s = slotOf(codeHits, t, p, INT_CODE_WINDOW, rule_.excLocat);
                out.codeSides.add(s);
                l.codeAfter = store(s.after);
                l.codeBefore = store(s.before);
            }
            if (pwKw_.valid()) {
                const Slot s = slotOf(pwHits, t, p, INT_PASSWORD_WINDOW, rule_.pwLocat);
                out.pwSides.add(s);
                l.pwAfter = store(s.after);
                l.pwBefore = store(s.before);
            }
            l.link = static_cast<std::uint32_t>(out.bytes.size());
            text::appendUtf8(out.bytes, f.link);
            l.linkLen = static_cast<std::uint32_t>(out.bytes.size() - l.link);
            if (!rule_.extraction.empty()) {
                const std::u32string code = linkCode(f.link);
                l.own = static_cast<std::uint32_t>(out.codes.size());
                l.ownLen = static_cast<std::uint32_t>(code.size());
                out.codes.append(code);
            }
            if (remarks) {
                scratch_.clear();
                appendRemarks(scratch_, st.lines(), t, p.start, remarks);
                l.remarksChars = scratch_.size();
                // The cap holds for the remarks of all pieces together: a piece stops as soon
                // as the count is over it (a text of few lines would otherwise hold the square
                // of its size).
                if (remarksChars.fetch_add(l.remarksChars) + l.remarksChars > INT_REMARKS_TOTAL) return OverCap;
                l.remarks = static_cast<std::uint32_t>(out.bytes.size());
                text::appendUtf8(out.bytes, scratch_);
                l.remarksLen = static_cast<std::uint32_t>(out.bytes.size() - l.remarks);
            }
            if (!pwKw_.valid()) continue;
            const LineIndex& idx = st.lines();
            if (i == 0) { // the first link of the text, if no piece before holds one
                const std::size_t headEnd = std::min(p.start, idx.start(idx.lineOf(p.start)));
                const std::size_t headFrom = std::max(
                    p.lo, p.start > INT_PASSWORD_WINDOW ? p.start - INT_PASSWORD_WINDOW : 0);
                out.head = store(pwHits.last(t, headFrom, headEnd));
            }
            if (i + 1 == found.size()) { // the last one, if no piece after holds one
                const std::size_t tailFrom = std::max(p.end, idx.end(idx.lineOf(p.end)));
                const std::size_t tailLimit = std::min(p.hi, p.start + INT_PASSWORD_WINDOW);
                out.tail = store(pwHits.first(t, tailFrom, p.hi, tailLimit));
            }
        }
        return Searched;
    }

private:
    // What a piece is searched with on either side, at least.
    static constexpr std::size_t kReach = INT_PASSWORD_WINDOW + 8;

    void append(std::string_view bytes) {
        text::assignFromUtf8(scratch_, bytes);
        stripLineIndentInPlace(scratch_);
        text_.append(scratch_);
    }

    const LinkRule& rule_;
    Cuts cuts_;
    const ByteSource& src_;
    detail::LinkFinder finder_;
    Keywords codeKw_, pwKw_;
    std::string bytes_;
    std::u32string text_, scratch_;
    re::Match m_;
};

// The processors this process may run on.
std::size_t processors() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

bool capturesInPieces(const LinkRule& rule, const CaptureOptions& options) {
    const transform::StageOptions& stage = options.stage;
    if (options.formatted || stage.filterOrder != 0 || stage.convertOrder != 0 || stage.replaceOrder != 0) return false;
    if (!staysInLine(rule.expression)) return false;
    for (const std::u32string* k : {&rule.extraction, &rule.password})
        if (!k->empty() && plainWordsLength(*k) == 0) return false;
    return true;
}

PiecesOutcome captureInPieces(const ByteSource& source, const LinkRule& rule, const std::u32string& budgetEntry,
                              const PieceFormat& format, const std::function<void(std::string_view)>& emit,
                              std::u32string* exceeded, unsigned threads, std::size_t pieceBytes) {
    const std::size_t size = source.size();
    // One thread per processor, and per megabyte of text at most (a thread that would
    // search less costs more in starting than it saves).
    if (threads == 0) threads = static_cast<unsigned>(std::clamp<std::size_t>(size >> 20, 1, processors()));
#ifdef _WIN32
    // The Windows build searches on one thread: there, several threads compiling and running
    // their patterns crashed in PCRE2's JIT code (seen under Wine, one run in two).
    threads = 1;
#endif
    // Pieces small enough to keep each thread's text small, many enough to share the work.
    const std::size_t pieceSize = pieceBytes ? pieceBytes
                                             : std::clamp<std::size_t>(size / (std::size_t{threads} * 8), 32u << 10,
                                                                       256u << 10);
    const std::size_t count = std::max<std::size_t>(1, (size + pieceSize - 1) / pieceSize);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::vector<PieceResult> results(count);

    std::atomic<std::size_t> next{0}, remarksChars{0};
    std::atomic<int> outcome{static_cast<int>(PiecesOutcome::Done)};
    std::mutex failMutex;
    std::u32string budgetName;
    std::exception_ptr unexpected;
    const auto fail = [&](PiecesOutcome o) {
        int expected = static_cast<int>(PiecesOutcome::Done);
        outcome.compare_exchange_strong(expected, static_cast<int>(o));
    };
    const auto work = [&] {
        const re::Budget budget;
        const re::BudgetEntry entry(budgetEntry);
        try {
            PieceWorker worker(source, rule);
            if (!worker.valid()) return fail(PiecesOutcome::Whole);
            for (;;) {
                const std::size_t k = next.fetch_add(1);
                if (k >= count || outcome.load() != static_cast<int>(PiecesOutcome::Done)) return;
                PieceResult& r = results[k];
                switch (worker.run(k * pieceSize, std::min(size, (k + 1) * pieceSize), r, remarksChars)) {
                case PieceWorker::Searched: break;
                case PieceWorker::Limited: return fail(PiecesOutcome::Whole);
                case PieceWorker::OverCap: return fail(PiecesOutcome::TooLarge);
                }
            }
        } catch (const re::BudgetExceeded& e) {
            const std::lock_guard<std::mutex> lock(failMutex);
            if (budgetName.empty()) budgetName = e.entry();
            fail(PiecesOutcome::OverBudget);
        } catch (const ReadFailed&) {
            fail(PiecesOutcome::ReadError);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failMutex);
            if (!unexpected) unexpected = std::current_exception();
            fail(PiecesOutcome::Whole);
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread& th : pool) th.join();
    if (unexpected) std::rethrow_exception(unexpected);
    const auto done = static_cast<PiecesOutcome>(outcome.load());
    if (done == PiecesOutcome::OverBudget && exceeded) *exceeded = budgetName;
    if (done != PiecesOutcome::Done) return done;

    // What is decided over the whole capture: the side "自动" takes, the one password for
    // all, the number of each piece's first record and the places of its links in the
    // stripped text.
    SideCount codeSides, pwSides;
    std::size_t total = 0, offset = 0;
    std::vector<std::size_t> firstIndex(count), shift(count), before(count), after(count);
    const PieceResult* first = nullptr;
    const PieceResult* last = nullptr;
    for (std::size_t k = 0, with = count; k < count; ++k) {
        const PieceResult& r = results[k];
        codeSides.add(r.codeSides);
        pwSides.add(r.pwSides);
        firstIndex[k] = total + 1;
        shift[k] = offset - r.ownStart;
        before[k] = with; // the last piece before k that holds links (count: none)
        total += r.links.size();
        offset += r.ownLength;
        if (!r.links.empty()) {
            if (!first) first = &r;
            last = &r;
            with = k;
        }
    }
    for (std::size_t k = count, with = count; k-- > 0;) {
        after[k] = with;
        if (!results[k].links.empty()) with = k;
    }
    const bool codes = keywordsOf(rule.extraction, false).valid(), passwords = keywordsOf(rule.password, true).valid();
    std::optional<Hit> all;
    if (total >= 2 && passwords) { // one password for all (see CaptureText::records)
        const auto text = [](const PieceResult& r, const StoredHit& h) {
            return h.at == kNone ? Hit{} : Hit{std::u32string_view(r.codes).substr(h.off, h.len), h.at};
        };
        const Hit head = text(*first, first->head), tail = text(*last, last->tail);
        if (head.found() != tail.found())
            all = head.found() ? head : tail;
        else if (head.found() && head.text == tail.text)
            all = head;
    }

    // Each piece's records, written on the threads: its links paired with their codes as
    // over the whole capture (a link's code on the other side depends on its neighbours
    // only, so the last link of the piece before and the first of the piece after go
    // with them).
    const std::string type = text::toUtf8(rule.name);
    const int codeWhere = codes ? clampMode(rule.excLocat, 2) : 0, pwWhere = passwords ? clampMode(rule.pwLocat, 2) : 0;
    next = 0;
    const auto writePieces = [&] {
        std::vector<Slot> codeSlots, pwSlots;
        std::vector<std::size_t> starts;
        std::vector<std::u32string_view> own, none;
        std::string code, remarks;
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= count) return;
            PieceResult& r = results[k];
            if (r.links.empty()) continue;
            codeSlots.clear(), pwSlots.clear(), starts.clear(), own.clear();
            const auto add = [&](std::size_t piece, const PieceLink& l) {
                const PieceResult& q = results[piece];
                const auto hit = [&](const StoredHit& h) {
                    if (h.at == kNone) return Hit{};
                    return Hit{std::u32string_view(q.codes).substr(h.off, h.len), h.at + shift[piece]};
                };
                Slot c, p;
                c.where = codeWhere;
                p.where = pwWhere;
                c.after = hit(l.codeAfter);
                c.before = hit(l.codeBefore);
                p.after = hit(l.pwAfter);
                p.before = hit(l.pwBefore);
                codeSlots.push_back(c);
                pwSlots.push_back(p);
                starts.push_back(l.start + shift[piece]);
                own.push_back(std::u32string_view(q.codes).substr(l.own, l.ownLen));
            };
            const bool prev = before[k] < count, following = after[k] < count;
            if (prev) add(before[k], results[before[k]].links.back());
            for (const PieceLink& l : r.links) add(k, l);
            if (following) add(after[k], results[after[k]].links.front());
            none.assign(own.size(), {});
            pairSlots(codeSlots, starts, own, codeSides.beforeSide());
            pairSlots(pwSlots, starts, none, pwSides.beforeSide());
            for (std::size_t i = 0; i < r.links.size(); ++i) {
                const PieceLink& l = r.links[i];
                const std::size_t w = i + prev;
                code.clear();
                if (codes) text::appendUtf8(code, own[w].empty() ? codeSlots[w].chosen.text : own[w]);
                remarks.clear();
                Hit pw = pwSlots[w].chosen;
                if (!pw.found() && all) pw = *all;
                if (pw.found()) {
                    text::appendUtf8(remarks, kPasswordOpen);
                    text::appendUtf8(remarks, pw.text);
                    text::appendUtf8(remarks, kPasswordClose);
                    r.passwordChars += kPasswordOpen.size() + pw.text.size() + kPasswordClose.size();
                }
                const std::string_view bytes = r.bytes;
                remarks.append(bytes.substr(l.remarks, l.remarksLen));
                format(r.out, {firstIndex[k] + i, bytes.substr(l.link, l.linkLen), code, remarks, type});
            }
            r.bytes = std::string(); // read by no other piece
        }
    };
    const auto write = [&] {
        try {
            writePieces();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failMutex);
            if (!unexpected) unexpected = std::current_exception();
            next = count;
        }
    };
    pool.clear();
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(write);
    write();
    for (std::thread& th : pool) th.join();
    if (unexpected) std::rethrow_exception(unexpected);
    std::size_t chars = remarksChars.load();
    for (const PieceResult& r : results) chars += r.passwordChars;
    if (chars > INT_REMARKS_TOTAL) return PiecesOutcome::TooLarge;
    for (PieceResult& r : results) {
        if (!r.out.empty()) emit(r.out);
        r.out = std::string();
    }
    return PiecesOutcome::Done;
}

} // namespace quenlor::linkcapture
