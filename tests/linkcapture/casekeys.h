#pragma once
// The keys of the link capture case tables, shared by the library tests and the command
// line tests that run the same tables through quenlor-cli.
#include "common/casetable.h"

namespace quenlor::test::casekeys {

// count records; rK = "link<TAB>code<TAB>remarks" of record K, pK its position.
inline const Keys engine{.required = {"text", "expr", "count"},
                         .optional = {"name", "domain", "code", "password", "code_at", "password_at", "remarks", "r#",
                                      "p#"}};
inline const Keys exportText{.required = {"index", "link", "code", "remarks", "type", "expect"}};

} // namespace quenlor::test::casekeys
