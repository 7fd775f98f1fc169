#pragma once
// The text in which codes, passwords and remarks are sought: the captured text itself, or
// a copy read from the markup of formatted text and passed through the stage's filter, with
// every link's place carried over into it. Used by the engine only.
#include "linkcapture/engine.h"
#include "linkcapture/lines.h"
#include "transform/stage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenlor::linkcapture::detail {

// Where one link stands in the searched text, and how far its windows may reach: from the
// end of the link before it to the start of the link after it, within the link's post.
struct Place {
    std::size_t start = 0, end = 0; // the link
    std::size_t lo = 0, hi = 0;     // the neighbours, or the post's ends when nearer
    std::size_t post = 0;           // where the link's post begins
};

class SearchedText {
public:
    // spans: the places of every link of the capture in text (any order); blankLines: where
    // the lines after blank lines begin in text (posts.h), or null: the text's own.
    SearchedText(const std::u32string& text, const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                 const CaptureOptions& options, transform::StageReport* report,
                 const std::vector<std::size_t>* blankLines = nullptr);
    SearchedText(const SearchedText&) = delete;
    SearchedText& operator=(const SearchedText&) = delete;

    std::u32string_view text() const { return view_; }
    bool formatted() const { return formatted_; }
    // A link boundary's place in the searched text.
    std::size_t map(std::size_t p) const;
    // Where the posts begin (after the first), sorted.
    const std::vector<std::size_t>& posts() const { return posts_; }
    // The link's place with its neighbours: the latest end of a link before it and the
    // earliest start of a link after it (links overlapping it do not count). Asked in text
    // order, each answer is found by stepping on from the last.
    Place place(std::size_t b, std::size_t e) const;
    const LineIndex& lines() const;
    // Links of spans that no longer bound their neighbours' windows.
    void forget(std::vector<std::pair<std::size_t, std::size_t>> spans);

private:
    void readCopy(const std::u32string& text, const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                  const CaptureOptions& o, transform::StageReport* report);

    bool formatted_ = false;
    std::u32string copy_;
    std::u32string_view view_;
    std::vector<std::size_t> bounds_, mapped_; // boundaries in the text, their places in the copy
    std::vector<std::size_t> starts_, ends_, posts_;
    mutable std::size_t loHint_ = 0, hiHint_ = 0, postHint_ = 0, nextHint_ = 0;
    mutable std::optional<LineIndex> lines_;
};

} // namespace quenlor::linkcapture::detail
