#pragma once
// What HTML cleaning needs to know about HTML beyond the parser: whether a text is markup
// at all, and the decoding of character references. Qt-free; positions count code points.
#include <string>
#include <string_view>

namespace quenlor::textcapture {

// True when the text holds an element tag of HTML: "<" or "</" followed by the name of an
// HTML element and then ">", "/>", or white space and an attribute with a value
// (<p class="x">); or a comment ("<!--"), or a doctype. "a<b", "x < y" and
// "if a<b then c>d" are plain text.
bool isMarkup(std::u32string_view text);

// Every character reference decoded once, as a browser reads the text of a page: the
// named references of HTML5 (the legacy ones also without ";": "&amp" is "&"), decimal
// "&#20013;" and hexadecimal "&#x4E2D;" ones (";" optional; 0, surrogates and values
// beyond U+10FFFF give U+FFFD, 0x80-0x9F the windows-1252 characters). What is no
// reference stays as typed; "&amp;lt;" gives "&lt;".
std::u32string decodeCharacterReferences(std::u32string_view text);

} // namespace quenlor::textcapture
