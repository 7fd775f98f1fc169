#include "linkcapture/searchedtext.h"

#include "linkcapture/hinted.h"
#include "linkcapture/linktext.h"
#include "linkcapture/posts.h"

#include <algorithm>

namespace quenlor::linkcapture::detail {

namespace {

constexpr char32_t kMarker = U'\uFDD0';   // a noncharacter: marks link places through the filter
constexpr char32_t kPostMark = U'\uFDD1'; // another: marks where the markup ends a post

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
                           const CaptureOptions& o, transform::StageReport* report,
                           const std::vector<std::size_t>* given)
    : formatted_(o.formatted) {
    if (o.stage.filterOrder == 0 && !formatted_) {
        view_ = text; // the places are those of the text
        posts_ = given ? *given : blankLinesOf(view_, lines());
    } else {
        // In formatted text the blank lines of the markup are no blank lines on the page.
        const std::vector<std::size_t> blankLines = formatted_ ? std::vector<std::size_t>()
                                                    : given    ? *given
                                                               : blankLinesOf(text, LineIndex(text));
        for (const auto& [b, e] : spans) {
            bounds_.push_back(b);
            bounds_.push_back(e);
        }
        bounds_.insert(bounds_.end(), blankLines.begin(), blankLines.end());
        std::sort(bounds_.begin(), bounds_.end());
        bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
        readCopy(text, spans, o, report);
        for (std::size_t p : blankLines) posts_.push_back(map(p));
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
    if (!spans.empty()) addFloorHeaders(view_, lines(), posts_);
    std::sort(posts_.begin(), posts_.end());
    posts_.erase(std::unique(posts_.begin(), posts_.end()), posts_.end());
}

// The copy: every link boundary marked in the text, the markup read and the filter applied,
// then the marks taken out again with their places noted. So each link keeps its place even
// when the filter or the markup changes the length of the text in front of it. The ends of
// the posts the markup shows are marked as they are read.
void SearchedText::readCopy(const std::u32string& text, const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                            const CaptureOptions& o, transform::StageReport* report) {
    std::u32string marked;
    marked.reserve(text.size() + bounds_.size());
    std::size_t from = 0;
    const auto append = [&](std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            marked.push_back(text[k] == kMarker || text[k] == kPostMark ? 0xFFFD : text[k]);
        from = to;
    };
    for (std::size_t p : bounds_) {
        append(p);
        marked.push_back(kMarker);
    }
    append(text.size());
    if (formatted_) {
        // The places of the posts' elements in the marked text: past the marks in front.
        std::vector<std::size_t> ends = postElementBounds(text, spans);
        for (std::size_t& e : ends)
            e += static_cast<std::size_t>(std::upper_bound(bounds_.begin(), bounds_.end(), e) - bounds_.begin());
        marked = readMarkup(marked, kMarker, kPostMark, ends);
        stripLineIndentInPlace(marked);
    }
    if (o.stage.filterOrder != 0) marked = filterMarked(std::move(marked), bounds_.size(), o.stage, report);
    copy_.reserve(marked.size());
    for (char32_t c : marked) {
        if (c == kMarker)
            mapped_.push_back(copy_.size());
        else if (c == kPostMark)
            posts_.push_back(copy_.size());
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
    Place p{map(b), map(e), 0, view_.size(), 0};
    // An empty link (one written in a tag) must not bound itself.
    const bool empty = p.start == p.end;
    const std::size_t lo = firstAt(ends_, p.start, !empty, loHint_);
    if (lo > 0) p.lo = ends_[lo - 1];
    const std::size_t hi = firstAt(starts_, p.end, empty, hiHint_);
    if (hi < starts_.size()) p.hi = starts_[hi];
    // The windows end where the link's post ends, too.
    const std::size_t post = firstAt(posts_, p.start, true, postHint_);
    if (post > 0) p.post = posts_[post - 1];
    const std::size_t next = firstAt(posts_, std::max(p.end, p.start + 1), false, nextHint_);
    p.lo = std::max(p.lo, p.post);
    if (next < posts_.size()) p.hi = std::min(p.hi, posts_[next]);
    return p;
}

void SearchedText::forget(std::vector<std::pair<std::size_t, std::size_t>> spans) {
    // Each place once for each span, in one pass over the sorted places.
    const auto remove = [](std::vector<std::size_t>& from, std::vector<std::size_t> gone) {
        std::sort(gone.begin(), gone.end());
        std::size_t w = 0, g = 0;
        for (std::size_t x : from) {
            if (g < gone.size() && gone[g] == x) {
                ++g;
                continue;
            }
            from[w++] = x;
        }
        from.resize(w);
    };
    std::vector<std::size_t> starts, ends;
    for (const auto& [b, e] : spans) starts.push_back(map(b)), ends.push_back(map(e));
    remove(starts_, std::move(starts));
    remove(ends_, std::move(ends));
    loHint_ = hiHint_ = postHint_ = nextHint_ = 0;
}

const LineIndex& SearchedText::lines() const {
    if (!lines_) lines_.emplace(view_);
    return *lines_;
}

} // namespace quenlor::linkcapture::detail
