#pragma once
// The link extraction engine: one text and one link rule give the link records, in text
// order, with extraction codes, passwords and remarks taken from around each link; and the
// small rule operations with which the link tab and the rule editor check what is typed.
#include "linkcapture/linkrecord.h"
#include "linkcapture/result.h"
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

// How a capture reads its text.
struct CaptureOptions {
    transform::StageOptions stage;
    bool formatted = false; // the text is the markup of formatted text ("支持格式文本")
};

// Window sizes around a link (characters) for codes and for passwords.
inline constexpr std::size_t INT_CODE_WINDOW = 100;
inline constexpr std::size_t INT_PASSWORD_WINDOW = 200;

// The remarks of one capture hold at most this many characters in all. A rule that makes a
// link of nearly every character, each with its neighbouring lines as remarks, would
// otherwise need memory in the square of the text's size; such a capture is given up
// (CaptureFailure::TooLarge) instead of taking all the memory there is.
inline constexpr std::size_t INT_REMARKS_TOTAL = std::size_t{16} << 20;

// Every '*' becomes a run of characters that are neither blank nor in the stop set
// (linktext.h): "(?-i:[^\s" + stop set + "]+)"; "*?" and "*+" keep their lazy or
// possessive run ("…]+?)", "…]++)"), and before a counted repetition "*{…}" the run is
// "(?-i:[^…])+".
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
// The code a link carries in its query or fragment (pwd=…, password=…), or empty text.
std::u32string linkCode(std::u32string_view link);

// The records of one rule over a text as it is (its indentation not removed), in match
// order, each code and password sought between the rule's neighbouring links; the
// capture fails (BadExpression) when the expression does not compile.
LinkCapture getHyperlinksInfo(const std::u32string& text, const LinkRule& rule, const CaptureOptions& options = {});

// Records of several rules as one list: by position, then link, code, remarks and type.
void sortRecords(std::vector<LinkRecord>& records);

// Removes the white space at the start of every line, line breaks included, so that
// indentation and empty lines disappear.
std::u32string stripLineIndent(std::u32string_view text);
// The same, in place (no second copy of a large text).
void stripLineIndentInPlace(std::u32string& text);

} // namespace quenlor::linkcapture
