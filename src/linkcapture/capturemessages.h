#pragma once
// The names and messages with which a link capture that fails says so on the status line
// (and quenlor-cli on standard error), on every capture road. Used by the capture only.
#include "linkcapture/engine.h"
#include "linkcapture/result.h"

#include <string>

namespace quenlor::linkcapture::detail {

// A rule as the message of a capture given up over its searches names it.
std::u32string ruleEntry(const LinkRule& rule);

// A capture given up: no records, the failure and its message. entry names what was
// searching (OverBudget, OverLimit).
LinkCapture givenUp(CaptureFailure failure, const std::u32string& entry = {});
LinkCapture badExpression(const LinkRule& rule, bool stored);

} // namespace quenlor::linkcapture::detail
