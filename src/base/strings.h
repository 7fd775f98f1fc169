#pragma once
// Text helpers: UTF conversions (every decoder replaces invalid input by U+FFFD, so
// the u32strings of the program never hold surrogates or values above U+10FFFF),
// line splitting with the program's set of line breaks, and small utilities.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::text {

std::u32string fromUtf8(std::string_view utf8);
// UTF-8 that arrives in pieces (a file read in blocks), decoded as fromUtf8 decodes the
// whole: append() every piece, then take() the text. Valid input is decoded as it comes;
// after an invalid sequence the bytes are kept and decoded by fromUtf8 at the end.
class Utf8Decoder {
public:
    explicit Utf8Decoder(std::size_t expectedBytes = 0);
    void append(std::string_view piece);
    std::u32string take();

private:
    void giveUp(std::string_view piece);
    std::u32string out_;
    std::string pending_; // an incomplete sequence at the end of the last piece
    std::string bytes_;   // everything, once the input proved invalid
    bool invalid_ = false;
};
std::string toUtf8(std::u32string_view text);
// The length of the bytes without a UTF-8 sequence cut at their end (a lead byte whose
// continuation bytes run past the end, with those it has): what can be decoded now of
// text that arrives in pieces, the rest waiting for the next piece.
std::size_t completeUtf8Length(std::string_view utf8);
// Whether the bytes are UTF-8 without an invalid sequence (what fromUtf8 decodes unchanged).
bool isValidUtf8(std::string_view utf8);
// fromUtf8 and toUtf8 into a buffer the caller keeps, so that a loop over many pieces
// reuses its memory: out is replaced by the decoded text, or the text is appended to out.
void assignFromUtf8(std::u32string& out, std::string_view utf8);
void appendUtf8(std::string& out, std::u32string_view text);
std::u32string fromUtf16(std::u16string_view utf16);
std::u16string toUtf16(std::u32string_view text);
// Latin-1 (the X11 STRING target) both ways; characters outside it become '?'.
std::u32string fromLatin1(std::string_view bytes);
std::string toLatin1(std::u32string_view text);
// Replace surrogates and values above U+10FFFF by U+FFFD.
std::u32string sanitize(std::u32string_view text);
bool isValid(std::u32string_view text);
// UTF-8 with every invalid sequence dropped (not replaced).
std::u32string fromUtf8DropInvalid(std::string_view bytes);

// Line breaks: LF, CR, CR LF, VT, FF, U+001C..U+001E, U+0085, U+2028, U+2029.
bool isLineBreak(char32_t c);
// Split into lines; a final line break does not start an empty last line when
// keepTrailingEmpty is false. An empty text gives no lines.
std::vector<std::u32string> splitLines(std::u32string_view text, bool keepTrailingEmpty = false);
std::u32string join(const std::vector<std::u32string>& parts, std::u32string_view separator);

// Unicode white space as the regular-expression class \s sees it (with UCP).
bool isSpace(char32_t c);

std::u32string replaceAll(std::u32string_view text, std::u32string_view from, std::u32string_view to);
bool startsWith(std::u32string_view text, std::u32string_view prefix);

} // namespace quenlor::text
