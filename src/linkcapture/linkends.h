#pragma once
// Where a link found by its rule really ends, and the links of one rule as they go into the
// table. Used by the engine only.
#include "linkcapture/engine.h"
#include "linkcapture/linksearch.h"
#include "linkcapture/result.h"
#include "transform/stage.h"

#include <string_view>
#include <vector>

namespace quenlor::linkcapture::detail {

// Shortens links whose run took in the text's punctuation, brackets or quotes, and seeks
// the shorter link again with the rule (see linkends.cpp).
void trimLinkEnds(std::u32string_view t, const LinkFinder& finder, std::vector<FoundLink>& links);

// The links of one rule in text (formatted: the markup of formatted text), ends trimmed,
// references decoded, the code written in each taken when the rule seeks codes, the
// after-capture steps applied. BadExpression when the expression does not compile,
// OverLimit (and no links) when the search ran into PCRE2's limits.
CaptureFailure findLinks(const std::u32string& text, const LinkRule& rule, const CaptureOptions& options,
                         std::vector<FoundLink>& out, transform::StageReport* report);

} // namespace quenlor::linkcapture::detail
