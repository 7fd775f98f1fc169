#pragma once
// The keys of the link capture case tables, shared by the library tests and the command
// line tests that run the same tables through quenlor-cli.
#include "common/casetable.h"

namespace quenlor::test::casekeys {

// count records; rK = "link<TAB>code<TAB>remarks" of record K, pK its position.
inline const Keys engine{
    .required = {"text", "expr", "count"},
    .optional = {"name", "domain", "code", "password", "code_at", "password_at", "remarks", "r#", "p#"}};
// The same, through the capture of one text; formatted 1 for markup; a second rule in the
// keys ending in 2.
inline const Keys shareTexts{.required = {"text", "expr", "count"},
                             .optional = {"name", "domain", "code", "password", "code_at", "password_at", "remarks",
                                          "formatted", "expr2", "name2", "domain2", "code2", "password2", "code_at2",
                                          "password_at2", "remarks2", "r#", "p#"}};
inline const Keys exportText{.required = {"index", "link", "code", "remarks", "type", "expect"}};

} // namespace quenlor::test::casekeys
