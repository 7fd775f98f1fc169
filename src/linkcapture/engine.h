#pragma once
// The link extraction engine: one text and one link rule give the link records, in text
// order, with extraction codes, passwords and remarks taken from around each link.
#include "linkcapture/linkrecord.h"
#include "transform/stage.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture {

struct LinkRule {
    std::u32string name, expression, domain, extraction, password;
    int excLocat = 0, pwLocat = 0, remarks = 0; // out-of-range values count as 0
};

// Window sizes around a link (characters) for codes and for passwords.
inline constexpr std::size_t INT_CODE_WINDOW = 100;
inline constexpr std::size_t INT_PASSWORD_WINDOW = 200;

// Every '*' becomes "[^\s]+".
std::u32string convertExpression(std::u32string_view expression);
// True when the text compiles as a regular expression.
bool isCorrectRegular(std::u32string_view pattern);
// The normalised domain ("scheme://host" or "http://host" for a bare host), or empty text
// when the text is not a valid domain.
std::u32string rectifyDomain(std::u32string_view domain);
// Completes a link written without scheme or host with the domain.
std::u32string supplementWhole(std::u32string_view link, std::u32string_view domain);
// Remarks taken from the lines around position (mode 0..6: none, 1-3 lines before, 1-3 lines
// from the position on), joined with "\n" in text order.
std::u32string getRemarks(std::u32string_view text, std::size_t position, int mode);

// The records of one rule, in match order. ok (when given) becomes false when the rule's
// expression does not compile; the list is then empty.
std::vector<LinkRecord> getHyperlinksInfo(const std::u32string& text, const LinkRule& rule,
                                          const transform::StageOptions& stage = {},
                                          transform::StageReport* report = nullptr, bool* ok = nullptr);

// Records of several rules as one list: by position, then link, code, remarks and type.
void sortRecords(std::vector<LinkRecord>& records);

// Removes the white space at the start of every line, line breaks included, so that
// indentation and empty lines disappear.
std::u32string stripLineIndent(std::u32string_view text);
// The same, in place (no second copy of a large text).
void stripLineIndentInPlace(std::u32string& text);

} // namespace quenlor::linkcapture
