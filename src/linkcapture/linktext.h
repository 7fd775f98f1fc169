#pragma once
// What the link engine knows about the text around links: the characters at which a link
// ends, the brackets and punctuation that end a password, and the reading of formatted
// (HTML) text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenlor::linkcapture {

// The characters at which the run that '*' stands for ends, besides white space: those that
// cannot stand unescaped in an address and that follow links in Chinese text. Kept here
// only; the regular-expression class and the test below are both made from it.
//   "  <  >                         ASCII quotation mark and angle brackets (markup)
//   U+200B-2027, U+2030-205E        zero-width spaces and joiners, dashes, “ ” ‘ ’, bullets, …, ※
//   U+2060-2064, U+FEFF             word joiner and invisible operators, zero-width no-break space
//   U+2190-21FF                     arrows: → ←
//   U+2460-27BF, U+2B00-2BFF        enclosed numbers ①, box drawing, shapes ■▲●, symbols ★☆,
//                                   dingbats ✔❤, arrows and stars ⬇⭐
//   U+1F000-1FAFF                   emoji and pictographs 👉🔥😀
//   U+2E80-2FDF                     CJK and Kangxi radicals
//   U+3000-303F                     CJK symbols and punctuation: 、。「」『』【】《》〈〉〔〕
//   U+3400-4DBF, 4E00-9FFF, F900-FAFF, 20000-323AF   CJK ideographs
//   U+FE00-FE6F                     variation selectors, vertical, compatibility and small forms
//   U+FF00-FFEF                     full-width and half-width forms: （）：，！ and the rest
bool isLinkStop(char32_t c);
// The same set as the body of a regular-expression class ("[^\s" + it + "]").
const std::u32string& linkStopClass();

// An archive password ends at white space and at these: quotation marks and brackets,
// Chinese sentence punctuation. They may open a password too ("解压密码：【abc】").
inline constexpr std::u32string_view kPasswordEnds = U"\"“”‘’「」『』【】《》（）〈〉〔〕〖〗，。；！？、";
// Opening quotation marks and brackets skipped between a keyword's separator and its code.
inline constexpr std::u32string_view kCodeOpeners = U"\"“‘「『【《（〈〔〖";

// Character references (&amp; &lt; &#38; &#x26; and a few common names) decoded; anything
// else stays as written.
std::u32string decodeCharacterReferences(std::u32string_view text);

// Formatted text as the link search reads it: a character reference that stands for a
// blank or a stop character ("&nbsp;", "&quot;", "&#x63d0;") ends a link as that character
// would, so its '&' becomes a blank. The copy has the length of the markup (places in it
// are places in the markup); empty text when no reference needs it.
std::u32string markupForLinks(std::u32string_view html);

// Whether a text holds a tag (a '<' before a letter, '/' or '!', closed by a later '>'):
// formatted text read from a clipboard that offered only plain text does not.
bool hasMarkup(std::u32string_view text);

// Formatted text read as a reader sees it: tags and comments removed (a line break for
// the tags that break lines), the content of script and style elements dropped, character
// references decoded. Every occurrence of keep is kept in place, even inside a tag, so
// that marks set in the markup survive. Where a post ends (postEnds: places in the markup,
// sorted; and a line break tag that follows another with nothing but blanks between, an
// empty line on the page) postMark is written.
std::u32string readMarkup(std::u32string_view html, char32_t keep, char32_t postMark = 0,
                          const std::vector<std::size_t>& postEnds = {});

} // namespace quenlor::linkcapture
