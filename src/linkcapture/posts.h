#pragma once
// Where the posts of a captured text begin. A page copied whole holds several posts, and a
// code or password belongs to its own post: a post ends at a blank line, at a floor header
// on its own line and, in formatted text, at the elements that hold the posts of the page.
// Kept here only. Used by the engine only.
#include "linkcapture/lines.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlor::linkcapture::detail {

// A floor header: a line that holds nothing but "N楼", "第N楼", "#N", "N#", "沙发", "板凳",
// "地板" or "地下室", perhaps in one pair of brackets (【】 [] （） ()), with blanks around (N:
// 1 to 5 digits, half or full width, or a Chinese numeral of up to four characters).
bool isFloorHeader(std::u32string_view line);

// The starts of the floor-header lines of t, added to starts: every line of its index, or
// the lines that begin in [from, to).
void addFloorHeaders(std::u32string_view t, const LineIndex& lines, std::vector<std::size_t>& starts);
void addFloorHeaders(std::u32string_view t, std::size_t from, std::size_t to, std::vector<std::size_t>& starts);

// The places in the markup of formatted text where a post begins or ends: the starts and
// ends of the elements that hold the posts of the page. Those are found among siblings that
// share a tag and the same class and id (the digits of the id aside, as post_1 and post_2),
// at least two of which hold a link of the capture (links: their places in the markup): the
// outermost such siblings are the posts, and nothing inside them is. Paragraphs and
// headings never hold posts, and elements without a class or an id only when they are
// articles. Sorted.
std::vector<std::size_t> postElementBounds(std::u32string_view html,
                                           const std::vector<std::pair<std::size_t, std::size_t>>& links);

} // namespace quenlor::linkcapture::detail
