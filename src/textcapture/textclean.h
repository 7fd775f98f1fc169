#pragma once
// Cleaning, interception and numbering of captured text: everything that turns one
// captured text into the piece appended to the text box. Qt-free; all positions and
// lengths count code points.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quenlor::textcapture {

// Elements removed with their content by HTML cleaning.
inline constexpr std::array<std::u32string_view, 3> STRS_HTML_TAGS_NOT_TEXT = {U"script", U"head", U"style"};
// Tags that become line breaks: expression fragments that follow the "<" of a tag.
inline constexpr std::array<std::u32string_view, 7> STRS_HTML_TAGS_ENTER = {U"/h\\d", U"/p",  U"/?br", U"/tr",
                                                                            U"/li",   U"/ul", U"/div"};

// Labels of the value lists of the text tab, by position.
inline constexpr std::array<std::u32string_view, 11> LIST_STR_INTERCEPT_MODELS = {U"无筛选",
                                                                                  U"关键字后内容",
                                                                                  U"关键字前内容",
                                                                                  U"关键字间内容(单个)",
                                                                                  U"关键字间内容(多个)",
                                                                                  U"含关键字行",
                                                                                  U"不含关键字行",
                                                                                  U"行字符长度小于 <",
                                                                                  U"行字符长度大于 >",
                                                                                  U"行字符长度等于 =",
                                                                                  U"行字符长度介于 n~N"};
inline constexpr std::array<std::u32string_view, 4> LIST_STR_INTERCEPT_HANDLES = {
    U"全不匹配时取空值", U"全不匹配时取原值", U"半匹配时取空值", U"半匹配时部分筛选"};
inline constexpr std::array<std::u32string_view, 4> LIST_STR_INCLUDE_HANDLES = {U"含关键字", U"不含关键字",
                                                                                U"仅含关键字1", U"仅含关键字2"};
inline constexpr std::array<std::u32string_view, 10> LIST_STR_INDEX_MODELS = {
    U"无序号", U"第1章", U"第一章", U"第十章", U"第壹章", U"第１章", U"1.", U"一、", U"(一)、", U"1) ."};
inline constexpr std::array<std::u32string_view, 4> LIST_STR_CONNECT_MODELS = {U"直接连接", U"确保换行", U"添加空行",
                                                                               U"插入字符"};

inline constexpr int INT_LENGTH_MIN = 1;
inline constexpr int INT_LENGTH_MAX = 9999;
inline constexpr int INT_START_INDEX_MIN = 0;
inline constexpr int INT_START_INDEX_MAX = 9999;

struct InterceptOptions {
    int model = 0;         // 0..10, see LIST_STR_INTERCEPT_MODELS
    int matchHandle = 0;   // 0..3, see LIST_STR_INTERCEPT_HANDLES
    int includeHandle = 0; // 0..3, see LIST_STR_INCLUDE_HANDLES
    std::u32string key1, key2;
    int length1 = 50, length2 = 100;
};

struct IndexOptions {
    std::u32string style = U"无序号"; // the text the index style combo shows
    bool enter = false;               // "换行": the number on a line of its own
    int startIndex = 1;
    int counter = 0; // captures appended so far
};

struct TextOptions {
    bool cleanHtml = true;
    // The text is the fragment of the clipboard's HTML entry: cleaned as markup even when
    // it holds no tag. Otherwise only a text that holds markup (isMarkup) is cleaned.
    bool formatted = false;
    bool blankLink = true;
    bool blankIndent = true;
    InterceptOptions intercept;
    IndexOptions index;
};

// A found keyword: [start, end) in the text that was searched.
struct KeyMatch {
    std::size_t start = 0, end = 0;
};

// Whether the text a keyword matched belongs to the result, for the opening keyword
// (keyword 1) and the closing keyword.
struct KeyKeep {
    bool opening = true, closing = true;
};

// What became of a keyword in one interception.
struct KeywordState {
    bool used = false; // the mode searched it
    bool valid = true; // it compiled
    int errorCode = 0; // why not (re::Regex::errorCode / errorOffset)
    std::size_t errorOffset = 0;
    bool overrun = false; // a search ran over the engine's limits (taken as not found)
    bool found = false;   // at least one search found it
};
struct InterceptReport {
    KeywordState key1, key2;
};

// What the preparation did, for telling the user why a capture came out empty.
struct PreparationReport {
    bool cleanedEmpty = false;     // nothing was left after the cleanings
    bool interceptedEmpty = false; // nothing was left after the interception
    InterceptReport intercept;
    std::u32string number; // the number put in front (empty: none)
};

// A keyword as messages name it: "关键字1“@2第.章@2”" (which is 1 or 2).
std::u32string keywordName(int which, std::u32string_view key);

// The whole preparation: HTML cleaning, blank lines, indentation, interception, number.
std::u32string getTextContent(std::u32string_view text, const TextOptions& o, PreparationReport* report = nullptr);
// HTML markup to text (tags dropped, paragraph and line tags turned into line breaks,
// character references decoded).
std::u32string getHtml2Text(std::u32string_view html);
std::u32string interceptText(std::u32string_view text, const InterceptOptions& o, InterceptReport* report = nullptr);
KeyKeep keyLenght(int includeHandle);
// Cuts the text at the found keywords. pairMode marks the two-keyword modes, where
// match handling 2 gives empty text when only one of the keywords was found.
std::u32string interceptMatchingKey(std::u32string_view text, const std::optional<KeyMatch>& opening,
                                    const std::optional<KeyMatch>& closing, int includeHandle, int matchHandle,
                                    bool pairMode = false);

// The characters that stand for the number in an index style: 1 Arabic digits, 一 the
// everyday numeral (一十, 一十九), 十 the everyday numeral as most readers write it (十,
// 十九; 一百一十 as 一 has it), 壹 the formal numeral, １ full-width digits.
inline constexpr std::u32string_view INDEX_PLACEHOLDERS = U"1一十壹１";

bool isCorrectIndexFormat(std::u32string_view style);
// The style with each placeholder replaced by the number counter + startIndex. Throws
// text::OutputTooLarge when that would make more than text::outputCap of the style.
std::u32string getCurrentIndexText(std::u32string_view style, long long counter, long long startIndex);
// The number put in front of a capture, or nothing when numbering is off or the style
// holds no placeholder. A backslash-n in the style stands for a line break.
std::optional<std::u32string> indexPrefix(const IndexOptions& o);

} // namespace quenlor::textcapture

namespace quenlor::publicMethods {

// Form 0 removes empty and blank-only lines with their line breaks; form 1 removes the
// white space at the start of every line (indentation and empty lines).
std::u32string deleteBlankLine(std::u32string_view text, int form = 0);

} // namespace quenlor::publicMethods
