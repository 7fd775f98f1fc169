#include "linkcapture/pairing.h"

#include "linkcapture/hinted.h"
#include "linkcapture/threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <numeric>
#include <optional>

namespace quenlor::linkcapture::detail {

namespace {

// The two kinds of what links take.
enum Kind { Codes = 0, Passwords = 1 };

// The location of the rule of a link for a kind, or -1 when the rule does not seek it.
int whereOf(const Seeking& s, Kind k) {
    return k == Codes ? (s.codes ? s.codeAt : -1) : (s.passwords ? s.passwordAt : -1);
}
const Held& heldOf(const LinkFacts& f, Kind k, From side) {
    if (side == From::After) return k == Codes ? f.codeAfter : f.passwordAfter;
    return k == Codes ? f.codeBefore : f.passwordBefore;
}
From& chosenOf(Choice& c, Kind k) { return k == Codes ? c.code : c.password; }

// The post a place is in: how many posts begin at or before it.
std::size_t postOf(const std::vector<std::size_t>& posts, std::size_t at, std::size_t& hint) {
    return partitionFrom(posts, hint, [at](std::size_t s) { return s <= at; });
}

// A post's first and last link: the first of those with its smallest start and the first
// of those with its largest.
struct PostEnds {
    std::size_t post, first, last, firstStart, lastStart;
    void add(const PostEnds& o) {
        if (o.firstStart < firstStart) first = o.first, firstStart = o.firstStart;
        if (o.lastStart > lastStart) last = o.last, lastStart = o.lastStart;
    }
};

// A first look at the links of a list: whether they come in text order, the ends of each
// post, the links that carry a number, and how many links find a code on each side under
// "自动", per kind.
struct Survey {
    bool sorted = true, any = false;
    std::size_t opening = 0, closing = 0; // the starts of the first and the last link
    std::size_t after[2] = {0, 0}, before[2] = {0, 0};
    std::vector<PostEnds> ends;
    std::vector<std::size_t> numbered;
    // "自动": the side on which more links find a code (after on a tie) is the side on which
    // this text writes its codes.
    From side(Kind k) const { return before[k] > after[k] ? From::Before : From::After; }
    // The survey of these links followed by those of next.
    void add(const Survey& next) {
        if (!next.any) return;
        sorted = sorted && next.sorted && (!any || closing <= next.opening);
        if (!any) opening = next.opening;
        closing = next.closing;
        any = true;
        for (const Kind k : {Codes, Passwords}) after[k] += next.after[k], before[k] += next.before[k];
        ends.insert(ends.end(), next.ends.begin(), next.ends.end());
        numbered.insert(numbered.end(), next.numbered.begin(), next.numbered.end());
    }
};

Survey survey(const Found& in, std::size_t list) {
    Survey s;
    std::size_t hint = 0;
    in.links.each(list, [&](std::size_t i, const LinkFacts& f) {
        if (!s.any) s.opening = s.closing = f.start, s.any = true;
        s.sorted = s.sorted && s.closing <= f.start;
        s.closing = f.start;
        const std::size_t post = postOf(in.posts, f.start, hint);
        const PostEnds here{post, i, i, f.start, f.start};
        if (s.ends.empty() || s.ends.back().post != post)
            s.ends.push_back(here);
        else
            s.ends.back().add(here);
        if (f.number) s.numbered.push_back(i);
        for (const Kind k : {Codes, Passwords}) {
            if (whereOf(in.rules[f.rule], k) != 0) continue;
            s.after[k] += heldOf(f, k, From::After).found();
            s.before[k] += heldOf(f, k, From::Before).found();
        }
    });
    return s;
}

// The ends of every post once, by post.
std::vector<PostEnds> postEnds(std::vector<PostEnds> ends) {
    std::stable_sort(ends.begin(), ends.end(), [](const PostEnds& a, const PostEnds& b) { return a.post < b.post; });
    std::vector<PostEnds> out;
    for (const PostEnds& e : ends) {
        if (!out.empty() && out.back().post == e.post)
            out.back().add(e);
        else
            out.push_back(e);
    }
    return out;
}

// "链接前" takes the code before the link, "链接后" the one after it, "自动" the one on the
// side the capture writes its codes on. A link of "自动" without one there waits.
void chooseSides(const Found& in, std::size_t list, const Survey& sv, Decision& d,
                 std::array<std::vector<std::size_t>, 2>& waiting) {
    in.links.each(list, [&](std::size_t i, const LinkFacts& f) {
        for (const Kind k : {Codes, Passwords}) {
            const int where = whereOf(in.rules[f.rule], k);
            if (where < 0) continue;
            const From side = sv.side(k), other = side == From::After ? From::Before : From::After;
            const From mine = where == 1 ? From::Before : where == 2 ? From::After : side;
            if (heldOf(f, k, mine).found())
                chosenOf(d.links[i], k) = mine;
            else if (where == 0 && heldOf(f, k, other).found())
                waiting[k].push_back(i);
        }
    });
}

// Runs step(list) for every list of links on the threads.
template <class F> void eachList(const Found& in, unsigned threads, F&& step) {
    std::atomic<std::size_t> next{0};
    onThreads(std::min<std::size_t>(threads, std::max<std::size_t>(1, in.links.lists())), [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < in.links.lists();) step(k);
    });
}

// The numbered codes of a kind that the links of their post with the same numbers take:
// each one's place and number.
using Reserved = std::vector<std::pair<std::size_t, int>>;

// Numbered codes (1/2/3, 一/二/三, ①/②/③) go to the links with their numbers, whatever the
// order or the distance within the post, when the codes of a post of one rule carry
// numbers, its links carry them too, and one number at least is on both: then a link takes
// the code with its number, and no other link takes a numbered code. A number given twice
// to different codes, or to links at different places, keeps the post out of it.
Reserved numberCodes(const Found& in, Kind k, const std::vector<std::size_t>& numberedLinks, Decision& d) {
    Reserved reserved;
    const std::vector<NumberedCode>& codes = *in.numbered[k];
    if (codes.empty() || numberedLinks.empty()) return reserved;
    struct Group {
        std::map<int, std::size_t> links;
        std::map<int, Code> codes;
        std::vector<std::size_t> at;
        bool broken = false;
    };
    std::map<std::pair<std::size_t, std::uint32_t>, Group> groups; // by post and rule
    std::size_t hint = 0;
    for (std::size_t i : numberedLinks) {
        const LinkFacts& f = in.links[i];
        Group& g = groups[{postOf(in.posts, f.start, hint), f.rule}];
        const auto [it, added] = g.links.emplace(f.number, i);
        if (!added && in.links[it->second].start != f.start) g.broken = true;
    }
    hint = 0;
    for (const NumberedCode& c : codes) {
        const auto key = std::make_pair(postOf(in.posts, c.code.at, hint), std::uint32_t{c.rule});
        const auto found = groups.find(key);
        if (found == groups.end()) continue;
        Group& g = found->second;
        const Code code = resolve(c.code, in.pools[c.reading]);
        const auto [it, added] = g.codes.emplace(c.number, code);
        if (!added && it->second.text != code.text) g.broken = true;
        g.at.push_back(c.code.at);
    }
    for (auto& [key, g] : groups) {
        if (g.broken) continue;
        std::vector<Decision::Assigned> taken;
        for (const auto& [number, link] : g.links)
            if (const auto c = g.codes.find(number); c != g.codes.end()) taken.push_back({link, c->second});
        if (taken.empty()) continue;
        for (const Decision::Assigned& a : taken) {
            d.numbered[k].push_back(a);
            chosenOf(d.links[a.link], k) = From::Numbered;
        }
        for (const auto& [number, code] : g.codes) reserved.emplace_back(code.at, number);
    }
    std::sort(d.numbered[k].begin(), d.numbered[k].end(), [](const auto& a, const auto& b) { return a.link < b.link; });
    std::sort(reserved.begin(), reserved.end());
    return reserved;
}

// Whether a code is numbered for a link of another number.
bool reservedElsewhere(const Reserved& reserved, std::size_t at, int number) {
    const auto it = std::lower_bound(reserved.begin(), reserved.end(), std::make_pair(at, 0));
    return it != reserved.end() && it->first == at && it->second != number;
}

// A link that took a code numbered for another link gives it up; under "自动" it may then
// take the code on its other side.
void giveUpOthersNumbers(const Found& in, Kind k, const Reserved& reserved, const Survey& sv, Decision& d,
                         std::vector<std::size_t>& waiting) {
    if (reserved.empty()) return;
    const From other = sv.side(k) == From::After ? From::Before : From::After;
    for (std::size_t list = 0; list < in.links.lists(); ++list)
        in.links.each(list, [&](std::size_t i, const LinkFacts& f) {
            From& c = chosenOf(d.links[i], k);
            if ((c != From::After && c != From::Before) || !reservedElsewhere(reserved, heldOf(f, k, c).at, f.number))
                return;
            c = From::None;
            if (whereOf(in.rules[f.rule], k) == 0 && heldOf(f, k, other).found()) waiting.push_back(i);
        });
}

// The nearest link to link j of order on one side (links of several rules may share a start).
std::optional<std::size_t> nearest(const FactList& links, const std::vector<std::size_t>& order, std::size_t j,
                                   bool after) {
    const auto nth = [&](std::size_t m) { return order.empty() ? m : order[m]; };
    const std::size_t start = links[nth(j)].start;
    if (after) {
        for (std::size_t m = j + 1; m < links.size(); ++m)
            if (links[nth(m)].start > start) return nth(m);
    } else {
        for (std::size_t m = j; m > 0; --m)
            if (links[nth(m - 1)].start < start) return nth(m - 1);
    }
    return std::nullopt;
}

// Under "自动", a link without a code on the capture's side takes the code on its other side
// unless that is the code its neighbour on that side in its post ends up with ("…?pwd=ab12
// 提取码：ab12" ahead of a link without code) or a code numbered for another link. The
// links are taken from the neighbour on, so that each neighbour's code is decided first.
// order: the links in text order (empty: as given).
void takeOtherSides(const Found& in, const Survey& sv, const std::vector<std::size_t>& order, Kind k,
                    const Reserved& reserved, std::vector<std::size_t>& waiting, Decision& d) {
    if (waiting.empty()) return;
    const From other = sv.side(k) == From::After ? From::Before : From::After;
    std::vector<std::size_t> place; // of each link in order
    if (!order.empty()) {
        place.resize(order.size());
        for (std::size_t j = 0; j < order.size(); ++j) place[order[j]] = j;
    }
    const auto at = [&](std::size_t i) { return order.empty() ? i : place[i]; };
    const auto before = [&](std::size_t a, std::size_t b) { return at(a) < at(b); };
    if (!std::is_sorted(waiting.begin(), waiting.end(), before)) std::sort(waiting.begin(), waiting.end(), before);
    waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
    if (other == From::After) std::reverse(waiting.begin(), waiting.end());
    const auto text = [&](const LinkFacts& f, const Held& h) { return resolve(h, in.pools[f.reading]).text; };
    std::size_t hint = 0;
    for (std::size_t i : waiting) {
        const LinkFacts& f = in.links[i];
        if (chosenOf(d.links[i], k) != From::None) continue;
        const Held& code = heldOf(f, k, other);
        if (reservedElsewhere(reserved, code.at, f.number)) continue;
        const auto near = nearest(in.links, order, at(i), other == From::After);
        if (near) {
            const LinkFacts& n = in.links[*near];
            const bool samePost = postOf(in.posts, n.start, hint) == postOf(in.posts, f.start, hint);
            const Code theirs = k == Codes ? d.code(n, *near, in.pools[n.reading])
                                           : d.password(n, *near, in.pools[n.reading]);
            if (samePost && theirs.found() && theirs.text == text(f, code)) continue;
        }
        chosenOf(d.links[i], k) = other;
    }
}

// One password for all: a post of links at two or more places whose place above its first
// link's line and below its last one's holds exactly one password (once or repeated), as
// "以上全部解压密码：…": every link of the rule in that post without a password of its own
// gets it. Two different passwords there are for no link.
void sharePasswords(const Found& in, const std::vector<PostEnds>& ends, Decision& d) {
    for (const PostEnds& e : ends) {
        if (e.firstStart == e.lastStart) continue;
        for (std::uint32_t r = 0; r < in.rules.size(); ++r) {
            if (!in.rules[r].passwords) continue;
            const SharedPassword sh = in.shared(r, e.first, e.last);
            if (sh.mixed || (sh.head.found() && sh.tail.found() && sh.head.text != sh.tail.text)) continue;
            if (sh.head.found() || sh.tail.found())
                d.shared.push_back({e.post, r, sh.head.found() ? sh.head : sh.tail});
        }
    }
}

const Code* assignedTo(const std::vector<Decision::Assigned>& numbered, std::size_t i) {
    const auto it = std::lower_bound(numbered.begin(), numbered.end(), i,
                                     [](const Decision::Assigned& a, std::size_t j) { return a.link < j; });
    return it != numbered.end() && it->link == i ? &it->code : nullptr;
}

} // namespace

Code Decision::code(const LinkFacts& f, std::size_t i, std::u32string_view pool) const {
    // A code written in the link comes before any keyword's.
    if (seeksCodes[f.rule] && f.own.found()) return {resolve(f.own, pool), f.start};
    switch (links[i].code) {
    case From::After: return resolve(f.codeAfter, pool);
    case From::Before: return resolve(f.codeBefore, pool);
    case From::Numbered: return *assignedTo(numbered[Codes], i);
    default: return {};
    }
}

Code Decision::password(const LinkFacts& f, std::size_t i, std::u32string_view pool) const {
    switch (links[i].password) {
    case From::After: return resolve(f.passwordAfter, pool);
    case From::Before: return resolve(f.passwordBefore, pool);
    case From::Numbered: return *assignedTo(numbered[Passwords], i);
    default: break;
    }
    // A link without a password of its own takes its post's password for all.
    if (shared.empty()) return {};
    const std::size_t post = static_cast<std::size_t>(std::upper_bound(posts.begin(), posts.end(), f.start) -
                                                      posts.begin());
    const auto it = std::lower_bound(
        shared.begin(), shared.end(), std::make_pair(post, std::uint32_t{f.rule}),
        [](const SharedByPost& s, const auto& key) { return std::make_pair(s.post, s.rule) < key; });
    return it != shared.end() && it->post == post && it->rule == f.rule ? it->value : Code{};
}

Decision decide(const Found& in) {
    const std::size_t n = in.links.size(), lists = in.links.lists();
    Decision d;
    d.links.resize(n);
    d.posts = in.posts;
    for (const Seeking& r : in.rules) d.seeksCodes.push_back(r.codes);
    if (n == 0) return d;
    // A thread looks at some ten thousand links at least (fewer cost more to start).
    const auto threads = static_cast<unsigned>(std::min<std::size_t>(in.threads, 1 + n / 16384));
    std::vector<Survey> surveys(lists);
    eachList(in, threads, [&](std::size_t k) { surveys[k] = survey(in, k); });
    Survey sv;
    for (const Survey& s : surveys) sv.add(s);
    surveys.clear();
    // The links in text order (one rule's come so already).
    std::vector<std::size_t> order;
    if (!sv.sorted) {
        order.resize(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return in.links[a].start < in.links[b].start; });
    }
    std::vector<std::array<std::vector<std::size_t>, 2>> waiting(lists);
    eachList(in, threads, [&](std::size_t k) { chooseSides(in, k, sv, d, waiting[k]); });
    for (const Kind k : {Codes, Passwords}) {
        std::vector<std::size_t> all;
        for (const auto& w : waiting) all.insert(all.end(), w[k].begin(), w[k].end());
        const Reserved reserved = numberCodes(in, k, sv.numbered, d);
        giveUpOthersNumbers(in, k, reserved, sv, d, all);
        takeOtherSides(in, sv, order, k, reserved, all, d);
    }
    sharePasswords(in, postEnds(std::move(sv.ends)), d);
    return d;
}

} // namespace quenlor::linkcapture::detail
