#pragma once
// The keys of the clipboard case tables, shared by the library tests and the command
// line tests that run the same tables through quenlor-cli.
#include "common/casetable.h"

namespace quenlor::test::casekeys {

inline const Keys cfhtmlDecode{.required = {"entry"},
                               .optional = {"unset", "html", "fragment", "selection", "source", "version", "prefix"}};

} // namespace quenlor::test::casekeys
