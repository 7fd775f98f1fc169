#pragma once
// A search in a sorted list for callers that ask in increasing order (the links of a
// capture are visited in text order): it steps on from the last answer when the next one
// is near, and searches by halves otherwise.
#include <algorithm>
#include <cstddef>

namespace quenlor::linkcapture::detail {

// The number of leading elements of v for which before holds (before holds on a prefix of
// v and fails on the rest). hint is the last answer and becomes this one.
template <class V, class Before> std::size_t partitionFrom(const V& v, std::size_t& hint, Before before) {
    std::size_t i = std::min(hint, v.size());
    if (i == 0 || before(v[i - 1])) {
        for (int k = 0; k < 8 && i < v.size() && before(v[i]); ++k) ++i;
        if (i == v.size() || !before(v[i])) return hint = i;
    }
    return hint = static_cast<std::size_t>(std::partition_point(v.begin(), v.end(), before) - v.begin());
}

} // namespace quenlor::linkcapture::detail
