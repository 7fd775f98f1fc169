#pragma once
// The keys of the base case tables, shared by the library tests and the command line
// tests that run the same tables through quenlor-cli.
#include "common/casetable.h"

namespace quenlor::test::casekeys {

inline const Keys markup{.required = {"message", "runs"}, .optional = {"tooltip"}};

} // namespace quenlor::test::casekeys
