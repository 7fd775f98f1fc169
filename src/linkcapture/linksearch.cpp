#include "linkcapture/linksearch.h"

#include "linkcapture/linktext.h"

#include <algorithm>
#include <bitset>
#include <optional>

namespace quenlor::linkcapture::detail {

const std::u32string& hostChar() {
    static const std::u32string c = U"(?-i:\\.|[^\\W" + linkStopClass() + U"])"; // see convertExpression
    return c;
}

namespace {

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
        const re::Regex word(U"(?:" + hostChar() + U")+", re::IgnoreCase | re::Multiline);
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
            // (?+1) and (?-1) are recursions; (?-i:…), which every '*' becomes, is not.
            const bool relative = (c == U'+' || c == U'-') && i + 3 < r.size() && r[i + 3] >= U'0' && r[i + 3] <= U'9';
            if ((c >= U'0' && c <= U'9') || relative || c == U'(' || c == U'P' || c == U'R' || c == U'&' || c == U'C')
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
        const std::u32string body = U"(" + domain->scheme + U"://)?((?:" + hostChar() + U")*)(?:" + rest + U")";
        const std::u32string startAfter = U"(?:(?<!" + hostChar() + U")|(?=" + domain->scheme + U"://))";
        rx_ = re::Regex(U"(?:\\G|(?<!" + hostChar() + U")|(?=" + domain->scheme + U"://))" + body,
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
    std::u32string scheme_;              // lower case: rectifyDomain takes only http, https and ftp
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
        rx_ = re::Regex(U"(?:\\G|(?<!" + hostChar() + U"))((?:" + hostChar() + U")+)(?:" + rest + U")", re::IgnoreCase);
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

} // namespace

struct LinkFinder::Impl {
    std::optional<Domain> domain;
    std::optional<LinkSearch> search;
    std::optional<HostCheck> hostCheck;
    mutable re::Match m, h;
};

LinkFinder::LinkFinder(std::u32string_view expression, std::u32string_view domain) : d(std::make_unique<Impl>()) {
    const std::u32string expr = convertExpression(expression);
    // A domain that fails the check is not applied.
    d->domain = splitDomain(domain.empty() ? std::u32string() : rectifyDomain(domain));
    std::u32string rest;
    d->search.emplace(expr, d->domain ? &*d->domain : nullptr, rest);
    if (d->domain) d->hostCheck.emplace(rest);
}

LinkFinder::~LinkFinder() = default;

bool LinkFinder::valid() const { return d->search->valid() && (!d->hostCheck || d->hostCheck->valid()); }

std::vector<FoundLink> LinkFinder::find(std::u32string_view text, re::Status& status) const {
    std::vector<FoundLink> out;
    status = re::Status::Ok;
    if (!valid()) return out;
    re::Match& m = d->m;
    re::Match& h = d->h;
    // Visit the matches as Regex::findAll does; empty matches give no link.
    for (std::size_t pos = 0, options = 0; pos <= text.size();) {
        if (!d->search->find(text, pos, static_cast<unsigned>(options), m, status)) {
            if (status != re::Status::NoMatch) return out;
            status = re::Status::Ok;
            if (options == 0) break;
            options = 0;
            ++pos;
            continue;
        }
        const std::size_t b = m.start(), e = m.end();
        options = e == b ? re::Regex::Anchored | re::Regex::NotEmptyAtStart : 0u;
        pos = e;
        if (e == b) continue;
        const std::u32string_view mv = text.substr(b, e - b);
        FoundLink f;
        f.start = b;
        f.end = e;
        if (d->domain) {
            // A host written in front of the remainder must be the domain's own host;
            // another host, a sub-domain or a longer name is dropped.
            std::u32string_view run;
            if (d->hostCheck->host(mv, run, h) && !d->domain->equalsHost(run, h)) continue;
            f.link = complete(*d->domain, mv, h);
        } else {
            f.link.assign(mv);
        }
        out.push_back(std::move(f));
    }
    status = re::Status::Ok;
    return out;
}

} // namespace quenlor::linkcapture::detail

namespace quenlor::linkcapture {

bool isCorrectRegular(std::u32string_view pattern) { return re::Regex::isValid(pattern); }

std::u32string rectifyDomain(std::u32string_view domain) {
    static const re::Regex withScheme(U"\\A((?:http|https|ftp)://\\w+\\.[-\\.\\w]+)/?\\z");
    static const re::Regex bareHost(U"\\A(\\w+\\.[-\\.\\w]+)/?");
    if (auto m = withScheme.search(domain)) return m->str(domain, 1);
    if (auto m = bareHost.search(domain)) return U"http://" + m->str(domain, 1);
    return {};
}

std::u32string supplementWhole(std::u32string_view link, std::u32string_view domain) {
    auto d = detail::splitDomain(domain);
    if (!d) return std::u32string(link);
    re::Match m;
    return detail::complete(*d, link, m);
}

} // namespace quenlor::linkcapture
