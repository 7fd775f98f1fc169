#include "linkcapture/tablealgo.h"

#include <algorithm>
#include <string_view>
#include <functional>

namespace quenlor::linkcapture {

namespace {

// Sorted, unique, in range.
std::vector<std::size_t> normalise(std::size_t n, std::vector<std::size_t> sel) {
    std::sort(sel.begin(), sel.end());
    sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
    sel.erase(std::lower_bound(sel.begin(), sel.end(), n), sel.end());
    return sel;
}

std::vector<std::size_t> identity(std::size_t n) {
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    return order;
}

// New places of the selected old places under a reordering.
std::vector<std::size_t> newPlaces(const std::vector<std::size_t>& order, const std::vector<bool>& isSel) {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < order.size(); ++k)
        if (isSel[order[k]]) out.push_back(k);
    return out;
}

MoveResult finish(std::vector<std::size_t> order, std::size_t count, const std::vector<bool>& isSel) {
    MoveResult r;
    r.selected = newPlaces(order, isSel);
    r.order = std::move(order);
    r.count = count;
    return r;
}

std::vector<bool> flags(std::size_t n, const std::vector<std::size_t>& sel) {
    std::vector<bool> f(n, false);
    for (std::size_t i : sel) f[i] = true;
    return f;
}

} // namespace

MoveResult moveTop(std::size_t n, std::vector<std::size_t> selected) {
    auto sel = normalise(n, std::move(selected));
    auto isSel = flags(n, sel);
    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t i : sel) order.push_back(i);
    for (std::size_t i = 0; i < n; ++i)
        if (!isSel[i]) order.push_back(i);
    return finish(std::move(order), sel.size(), isSel);
}

MoveResult moveBottom(std::size_t n, std::vector<std::size_t> selected) {
    auto sel = normalise(n, std::move(selected));
    auto isSel = flags(n, sel);
    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!isSel[i]) order.push_back(i);
    for (std::size_t i : sel) order.push_back(i);
    return finish(std::move(order), sel.size(), isSel);
}

MoveResult moveUp(std::size_t n, std::vector<std::size_t> selected) {
    auto sel = normalise(n, std::move(selected));
    auto isSel = flags(n, sel);
    std::vector<std::size_t> order = identity(n);
    std::vector<bool> cur = isSel; // selection by current place
    for (std::size_t k = 1; k < n; ++k) {
        // A selected row whose upper neighbour is not selected swaps with it; a row under a
        // selected one stays, so the run at the top and blocks keep together.
        if (cur[k] && !cur[k - 1]) {
            std::swap(order[k], order[k - 1]);
            cur[k - 1] = true;
            cur[k] = false;
        }
    }
    return finish(std::move(order), sel.size(), isSel);
}

MoveResult moveDown(std::size_t n, std::vector<std::size_t> selected) {
    auto sel = normalise(n, std::move(selected));
    auto isSel = flags(n, sel);
    std::vector<std::size_t> order = identity(n);
    std::vector<bool> cur = isSel;
    for (std::size_t k = n; k-- > 1;) {
        if (cur[k - 1] && !cur[k]) {
            std::swap(order[k], order[k - 1]);
            cur[k] = true;
            cur[k - 1] = false;
        }
    }
    return finish(std::move(order), sel.size(), isSel);
}

namespace {
template <class Char> std::vector<std::size_t> keepBest(const std::vector<BasicDedupKey<Char>>& rows) {
    // For every link, the best row: longest code, then longest remarks, then the lowest
    // place (ties go to the row further down, which is the one that survives the pairwise
    // comparisons in table order). The links are grouped in an open-addressing table whose
    // slot holds the link's hash and its best row so far; the rows kept are then the rows
    // that are still the best of their slot, read in table order.
    struct Slot {
        std::size_t hash = 0;
        std::size_t best = 0; // the row + 1, 0 for an empty slot
    };
    std::size_t capacity = 16;
    while (capacity < 2 * rows.size()) capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<Slot> slots(capacity);
    std::vector<std::size_t> slotOf(rows.size());
    const std::hash<std::basic_string_view<Char>> hasher;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BasicDedupKey<Char>& r = rows[i];
        const std::size_t h = hasher(r.link);
        std::size_t s = h & mask;
        while (slots[s].best != 0 && (slots[s].hash != h || rows[slots[s].best - 1].link != r.link)) s = (s + 1) & mask;
        slotOf[i] = s;
        if (slots[s].best == 0) {
            slots[s] = {h, i + 1};
            continue;
        }
        const BasicDedupKey<Char>& b = rows[slots[s].best - 1];
        if (r.codeLength > b.codeLength || (r.codeLength == b.codeLength && r.remarksLength >= b.remarksLength))
            slots[s].best = i + 1;
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (slots[slotOf[i]].best == i + 1) kept.push_back(i);
    return kept;
}
} // namespace

std::vector<std::size_t> cleanRepeat(const std::vector<DedupKey>& rows) { return keepBest(rows); }
std::vector<std::size_t> cleanRepeat(const std::vector<BasicDedupKey<char>>& rows) { return keepBest(rows); }

std::vector<std::size_t> cleanRepeat(const std::vector<LinkRow>& rows) {
    std::vector<DedupKey> keys;
    keys.reserve(rows.size());
    for (const LinkRow& r : rows) keys.push_back({r.link, r.code.size(), r.remarks.size()});
    return cleanRepeat(keys);
}

void updateItemIndex(std::vector<LinkRow>& rows) {
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k].index = static_cast<long long>(k + 1);
}

} // namespace quenlor::linkcapture
