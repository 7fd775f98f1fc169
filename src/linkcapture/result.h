#pragma once
// What a link capture gives: the records, or why it was given up. Every capture road (one
// text, several rules, a large text read in pieces) and the engine's steps below it speak
// this one vocabulary.
#include "linkcapture/linkrecord.h"

#include <string>
#include <vector>

namespace quenlor::linkcapture {

enum class CaptureFailure {
    None,
    NoRule,        // several rules, none ticked: the capture ends without a word
    BadExpression, // an expression that is empty (one rule) or does not compile
    OverBudget,    // the searches ran out of the capture budget (re::Budget): given up
    TooLarge,      // the records' remarks would exceed INT_REMARKS_TOTAL: given up
    Unreadable,    // the text could not be read from its source
    OverLimit,     // a search ran into PCRE2's match or depth limit: given up (the capture in
                   // pieces then tries the whole text)
};

struct LinkCapture {
    std::vector<LinkRecord> records;      // in text order (none when the records were written out)
    std::vector<std::u32string> problems; // invalid stage entries, each once
    CaptureFailure failure = CaptureFailure::None;
    std::u32string failedRule;   // the rule that failed
    std::u32string message;      // the status line's message of a failure (empty: none)
    std::string rulesUnreadable; // several rules: why their database could not be read (then
                                 // no rules were applied; empty when it was read)
    bool failed() const { return failure != CaptureFailure::None; }
};

} // namespace quenlor::linkcapture
