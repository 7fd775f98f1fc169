#pragma once
// The keys of the text capture case tables, shared by the library tests and the command
// line tests that run the same tables through quenlor-cli.
#include "common/casetable.h"

namespace quenlor::test::casekeys {

inline const Keys intercept{.required = {"text", "expect"},
                            .optional = {"mode", "match", "keys", "key1", "key2", "len1", "len2"}};
inline const Keys html{.required = {"html", "expect"}};
inline const Keys content{.required = {"text", "expect"},
                          .optional = {"blankline0", "blankline1", "html", "blank", "indent", "mode", "match", "keys",
                                       "key1", "key2", "style", "start", "counter", "enter", "formatted"}};
inline const Keys capture{
    .required = {"text", "expect"},
    .optional = {"html",    "blank", "indent", "mode",    "match",  "keys",     "key1",       "key2",      "len1",
                 "len2",    "style", "start",  "counter", "filter", "code",     "filtermode", "convert",   "conversion",
                 "replace", "find",  "with",   "regex",   "case",   "problems", "message",    "numberonly"}};

} // namespace quenlor::test::casekeys
