#include "linkcapture/pairing.h"

#include "linkcapture/threads.h"

#include <atomic>

#include <algorithm>
#include <array>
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

// A first look at every link: whether they come in text order, the first and the last one
// (the first of those with the smallest and the largest start), and how many find a code
// on each side under "自动", per kind.
struct Survey {
    bool sorted = true;
    std::size_t first = 0, last = 0, firstStart = 0, lastStart = 0;
    std::size_t opening = 0, closing = 0; // the starts of the list's first and last link
    std::size_t after[2] = {0, 0}, before[2] = {0, 0};
    // Links at two places or more.
    bool several() const { return firstStart != lastStart; }
    // "自动": the side on which more links find a code (after on a tie) is the side on which
    // this text writes its codes.
    From side(Kind k) const { return before[k] > after[k] ? From::Before : From::After; }
    // The survey of these links followed by those of next.
    void add(const Survey& next) {
        sorted = sorted && next.sorted && closing <= next.opening;
        if (next.firstStart < firstStart) first = next.first, firstStart = next.firstStart;
        if (next.lastStart > lastStart) last = next.last, lastStart = next.lastStart;
        closing = next.closing;
        for (const Kind k : {Codes, Passwords}) after[k] += next.after[k], before[k] += next.before[k];
    }
};

Survey survey(const FactList& links, std::size_t list, const std::vector<Seeking>& rules) {
    Survey s;
    bool any = false;
    links.each(list, [&](std::size_t i, const LinkFacts& f) {
        if (!any) s.first = s.last = i, s.firstStart = s.lastStart = s.opening = s.closing = f.start, any = true;
        s.sorted = s.sorted && s.closing <= f.start;
        s.closing = f.start;
        if (f.start < s.firstStart) s.first = i, s.firstStart = f.start;
        if (f.start > s.lastStart) s.last = i, s.lastStart = f.start;
        for (const Kind k : {Codes, Passwords}) {
            if (whereOf(rules[f.rule], k) != 0) continue;
            s.after[k] += heldOf(f, k, From::After).found();
            s.before[k] += heldOf(f, k, From::Before).found();
        }
    });
    return s;
}

// The links of one kind that found nothing on their own side but a code on the other, and
// the codes the links took on their own sides.
struct Waiting {
    std::vector<std::size_t> links, taken;
    void add(const Waiting& next) {
        links.insert(links.end(), next.links.begin(), next.links.end());
        taken.insert(taken.end(), next.taken.begin(), next.taken.end());
    }
};

// "链接前" takes the code before the link, "链接后" the one after it, "自动" the one on the
// side the capture writes its codes on.
void chooseSides(const FactList& links, std::size_t list, const std::vector<Seeking>& rules, const Survey& sv,
                 Decision& d, std::array<Waiting, 2>& waiting) {
    links.each(list, [&](std::size_t i, const LinkFacts& f) {
        for (const Kind k : {Codes, Passwords}) {
            const int where = whereOf(rules[f.rule], k);
            if (where < 0) continue;
            const From side = sv.side(k), other = side == From::After ? From::Before : From::After;
            const From mine = where == 1 ? From::Before : where == 2 ? From::After : side;
            if (heldOf(f, k, mine).found()) {
                chosenOf(d.links[i], k) = mine;
                waiting[k].taken.push_back(heldOf(f, k, mine).at);
            } else if (where == 0 && heldOf(f, k, other).found()) {
                waiting[k].links.push_back(i);
            }
        }
    });
}

// Runs step(list) for every list of links on the threads.
template <class F> void eachList(const FactList& links, unsigned threads, F&& step) {
    std::atomic<std::size_t> next{0};
    onThreads(std::min<std::size_t>(threads, std::max<std::size_t>(1, links.lists())), [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < links.lists();) step(k);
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
// if no link took that code on its own side and the code is not a repetition of the code of
// the link on that side ("…?pwd=ab12 提取码：ab12" ahead of a link without code; the code
// written in a link counts first). order: the links in text order (empty: as given).
void takeOtherSides(const FactList& links, const Pools& pools, const Survey& sv, const std::vector<std::size_t>& order,
                    Kind k, Waiting& w, Decision& d) {
    if (w.links.empty()) return;
    const From other = sv.side(k) == From::After ? From::Before : From::After;
    const auto text = [&](const LinkFacts& f, const Held& h) { return resolve(h, pools[f.reading]).text; };
    const auto codeOf = [&](std::size_t i) {
        const LinkFacts& f = links[i];
        if (k == Codes && f.own.found()) return resolve(f.own, pools[f.reading]);
        const From c = chosenOf(d.links[i], k);
        return c == From::None ? std::u32string_view() : text(f, heldOf(f, k, c));
    };
    if (!std::is_sorted(w.taken.begin(), w.taken.end())) std::sort(w.taken.begin(), w.taken.end());
    std::vector<std::size_t> place; // of each link in order
    if (!order.empty()) {
        place.resize(order.size());
        for (std::size_t j = 0; j < order.size(); ++j) place[order[j]] = j;
    }
    std::vector<std::size_t> picked;
    for (std::size_t i : w.links) {
        const LinkFacts& f = links[i];
        const Held& code = heldOf(f, k, other);
        if (std::binary_search(w.taken.begin(), w.taken.end(), code.at)) continue;
        const auto near = nearest(links, order, order.empty() ? i : place[i], other == From::After);
        if (near && codeOf(*near) == text(f, code)) continue;
        picked.push_back(i);
    }
    for (std::size_t i : picked) chosenOf(d.links[i], k) = other;
}

// One password for all: a capture of links at two or more places and exactly one password
// (or the same one twice) above the first link's line or below the last one's, as
// "以上全部解压密码：…": every link of the rule without a password of its own gets it.
void sharePasswords(const std::vector<Seeking>& rules, const Survey& sv, const SharedSearch& shared, Decision& d) {
    if (!sv.several()) return;
    for (std::uint32_t r = 0; r < rules.size(); ++r) {
        if (!rules[r].passwords) continue;
        const SharedPassword sh = shared(r, sv.first, sv.last);
        if (sh.head.found() != sh.tail.found())
            d.sharedOf[r] = sh.head.found() ? sh.head : sh.tail;
        else if (sh.head.found() && sh.head.text == sh.tail.text)
            d.sharedOf[r] = sh.head;
    }
}

} // namespace

Code Decision::code(const LinkFacts& f, std::size_t i, std::u32string_view pool) const {
    // A code written in the link comes before any keyword's.
    if (seeksCodes[f.rule] && f.own.found()) return {resolve(f.own, pool), f.start};
    switch (links[i].code) {
    case From::After: return resolve(f.codeAfter, pool);
    case From::Before: return resolve(f.codeBefore, pool);
    default: return {};
    }
}

Code Decision::password(const LinkFacts& f, std::size_t i, std::u32string_view pool) const {
    switch (links[i].password) {
    case From::After: return resolve(f.passwordAfter, pool);
    case From::Before: return resolve(f.passwordBefore, pool);
    default: return sharedOf[f.rule]; // a link without a password takes its rule's password for all
    }
}

Decision decide(const FactList& links, const Pools& pools, const std::vector<Seeking>& rules,
                const SharedSearch& shared, unsigned threads) {
    const std::size_t n = links.size(), lists = links.lists();
    Decision d;
    d.links.resize(n);
    d.sharedOf.resize(rules.size());
    if (n == 0) return d;
    // A thread looks at tens of thousands of links at least (fewer cost more to start).
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, 1 + n / 65536));
    std::vector<Survey> surveys(lists);
    eachList(links, threads, [&](std::size_t k) { surveys[k] = survey(links, k, rules); });
    Survey sv = surveys[0];
    for (std::size_t k = 1; k < lists; ++k) sv.add(surveys[k]);
    // The links in text order (one rule's come so already).
    std::vector<std::size_t> order;
    if (!sv.sorted) {
        order.resize(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return links[a].start < links[b].start; });
    }
    std::vector<std::array<Waiting, 2>> waiting(lists);
    eachList(links, threads, [&](std::size_t k) { chooseSides(links, k, rules, sv, d, waiting[k]); });
    for (const Kind k : {Codes, Passwords}) {
        Waiting all;
        for (const auto& w : waiting) all.add(w[k]);
        takeOtherSides(links, pools, sv, order, k, all, d);
    }
    sharePasswords(rules, sv, shared, d);
    for (const Seeking& r : rules) d.seeksCodes.push_back(r.codes);
    return d;
}

} // namespace quenlor::linkcapture::detail
