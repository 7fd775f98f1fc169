#include "linkcapture/searchedtext.h"

#include "linkcapture/hinted.h"
#include "linkcapture/linktext.h"

#include <algorithm>

namespace quenlor::linkcapture::detail {

namespace {

constexpr char32_t kMarker = U'\uFDD0'; // a noncharacter: marks link places through the filter

// The first element of v above p (above is set) or at least p.
std::size_t firstAt(const std::vector<std::size_t>& v, std::size_t p, bool above, std::size_t& hint) {
    return above ? partitionFrom(v, hint, [p](std::size_t x) { return x <= p; })
                 : partitionFrom(v, hint, [p](std::size_t x) { return x < p; });
}

// The stage's filter over a text with marks; when it takes marks away, the pieces between
// them are filtered one by one.
std::u32string filterMarked(std::u32string marked, std::size_t marks, const transform::StageOptions& stage,
                            transform::StageReport* report) {
    std::u32string filtered = transform::filterText(marked, stage, report);
    if (static_cast<std::size_t>(std::count(filtered.begin(), filtered.end(), kMarker)) == marks) return filtered;
    std::u32string pieces;
    std::size_t a = 0;
    for (std::size_t k = marked.find(kMarker); k != std::u32string::npos; k = marked.find(kMarker, a)) {
        pieces += transform::filterText(marked.substr(a, k - a), stage, report);
        pieces.push_back(kMarker);
        a = k + 1;
    }
    pieces += transform::filterText(marked.substr(a), stage, report);
    return pieces;
}

} // namespace

SearchedText::SearchedText(const std::u32string& text, const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                           const CaptureOptions& o, transform::StageReport* report)
    : formatted_(o.formatted) {
    if (o.stage.filterOrder == 0 && !formatted_) {
        view_ = text; // the places are those of the text
    } else {
        for (const auto& [b, e] : spans) {
            bounds_.push_back(b);
            bounds_.push_back(e);
        }
        std::sort(bounds_.begin(), bounds_.end());
        bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
        readCopy(text, o, report);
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

// The copy: every link boundary marked in the text, the markup read and the filter applied,
// then the marks taken out again with their places noted. So each link keeps its place even
// when the filter or the markup changes the length of the text in front of it.
void SearchedText::readCopy(const std::u32string& text, const CaptureOptions& o, transform::StageReport* report) {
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
    if (o.stage.filterOrder != 0) marked = filterMarked(std::move(marked), bounds_.size(), o.stage, report);
    copy_.reserve(marked.size());
    for (char32_t c : marked) {
        if (c == kMarker)
            mapped_.push_back(copy_.size());
        else
            copy_.push_back(c);
    }
    view_ = copy_;
}

std::size_t SearchedText::map(std::size_t p) const {
    if (mapped_.empty()) return p;
    const auto it = std::lower_bound(bounds_.begin(), bounds_.end(), p);
    return mapped_[static_cast<std::size_t>(it - bounds_.begin())];
}

Place SearchedText::place(std::size_t b, std::size_t e) const {
    Place p{map(b), map(e), 0, view_.size()};
    // An empty link (one written in a tag) must not bound itself.
    const bool empty = p.start == p.end;
    const std::size_t lo = firstAt(ends_, p.start, !empty, loHint_);
    if (lo > 0) p.lo = ends_[lo - 1];
    const std::size_t hi = firstAt(starts_, p.end, empty, hiHint_);
    if (hi < starts_.size()) p.hi = starts_[hi];
    return p;
}

const LineIndex& SearchedText::lines() const {
    if (!lines_) lines_.emplace(view_);
    return *lines_;
}

} // namespace quenlor::linkcapture::detail
