#pragma once
// The keys of the transform case tables, shared by the library tests and the command
// line tests that run the same tables through quenlor-cli.
#include "common/casetable.h"

namespace quenlor::test::casekeys {

inline const Keys width{.required = {"op", "input", "expect"}, .optional = {"set"}};
inline const Keys langconv{.required = {"dir", "input", "expect"}};
inline const Keys numeral{.required = {"number"}, .optional = {"everyday", "formal", "ten", "error"}};
inline const Keys stage{.required = {"input", "expect"},
                        .optional = {"moment", "problems", "filter", "code", "mode", "convert", "conversion", "replace",
                                     "find", "replacement", "regex", "case"}};
inline const Keys stageTemplate{.required = {"input", "find", "template", "expect"}, .optional = {"error"}};

} // namespace quenlor::test::casekeys
