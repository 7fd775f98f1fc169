#pragma once
// Row algorithms of the link table and the rule manager's table, over plain lists:
// de-duplication and the four moves of a selection. The widgets only apply the result.
#include "linkcapture/linkrecord.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture {

// A reordering: order[k] is the old place of the row that now stands at place k;
// selected holds the new places of the selected rows, ascending.
struct MoveResult {
    std::vector<std::size_t> order;
    std::vector<std::size_t> selected;
    std::size_t count = 0; // number of selected rows (0: nothing moved)
};

// selected: places of the selected rows (any order, duplicates and places >= rowCount ignored).
MoveResult moveTop(std::size_t rowCount, std::vector<std::size_t> selected);
MoveResult moveBottom(std::size_t rowCount, std::vector<std::size_t> selected);
// A selected row moves one place unless it belongs to the unbroken selected run at the
// top (up) or bottom (down); a selected row never passes another selected row.
MoveResult moveUp(std::size_t rowCount, std::vector<std::size_t> selected);
MoveResult moveDown(std::size_t rowCount, std::vector<std::size_t> selected);

// Applies a reordering to a list of the same length.
template <class T> std::vector<T> applyOrder(const std::vector<T>& rows, const std::vector<std::size_t>& order) {
    std::vector<T> out;
    out.reserve(order.size());
    for (std::size_t i : order) out.push_back(rows[i]);
    return out;
}

// What de-duplication looks at in a row: the link as text, or as its UTF-8 (one text has
// one UTF-8 form, so the comparison is the same), and the lengths in characters.
template <class Char> struct BasicDedupKey {
    std::basic_string_view<Char> link; // the caller keeps the text alive
    std::size_t codeLength = 0;
    std::size_t remarksLength = 0;
};
using DedupKey = BasicDedupKey<char32_t>;

// De-duplication: of every group of rows with the same link (exact comparison) one row
// remains: the longest code, then the longest remarks, then the lowest in the table.
// Returns the places of the rows kept, ascending. O(n) expected.
std::vector<std::size_t> cleanRepeat(const std::vector<DedupKey>& rows);
std::vector<std::size_t> cleanRepeat(const std::vector<BasicDedupKey<char>>& rows);
std::vector<std::size_t> cleanRepeat(const std::vector<LinkRow>& rows);

// Renumbers rows 1, 2, 3 ... in their order.
void updateItemIndex(std::vector<LinkRow>& rows);

} // namespace quenlor::linkcapture
