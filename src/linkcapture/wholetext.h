#pragma once
// The records of rules over one whole text. Used by the capture roads only.
#include "linkcapture/engine.h"
#include "linkcapture/linksearch.h"
#include "linkcapture/result.h"
#include "transform/stage.h"

#include <string>
#include <vector>

namespace quenlor::linkcapture::detail {

// The records of found[r], the links rules[r] found in text (findLinks), rule by rule: the
// text is read around every rule's links at once, so each link's windows end at its
// neighbours whichever rule found them, and "自动" pairs over all of them. blankLines: where
// the lines after the blank lines its indentation removal took away begin, which end posts
// (null: the text's own blank lines). TooLarge when the remarks would pass
// INT_REMARKS_TOTAL; OverLimit when the search of a rule's keywords ran into PCRE2's limits
// (failedRule: its place in rules).
CaptureFailure wholeRecords(const std::u32string& text, const std::vector<LinkRule>& rules,
                            std::vector<std::vector<FoundLink>> found, const CaptureOptions& options,
                            transform::StageReport* report, std::vector<LinkRecord>& out,
                            const std::vector<std::size_t>* blankLines, std::size_t& failedRule);

} // namespace quenlor::linkcapture::detail
