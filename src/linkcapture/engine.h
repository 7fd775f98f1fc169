#pragma once
// The link extraction engine: one text and one link rule give the link records, in text
// order, with extraction codes, passwords and remarks taken from around each link.
#include "linkcapture/linkrecord.h"
#include "transform/stage.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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
// (RemarksTooLarge) instead of taking all the memory there is.
inline constexpr std::size_t INT_REMARKS_TOTAL = std::size_t{16} << 20;
struct RemarksTooLarge : std::runtime_error {
    RemarksTooLarge() : std::runtime_error("the remarks of the capture are too large") {}
};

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

// The records of one rule, in match order, each code and password sought between the
// rule's neighbouring links. ok (when given) becomes false when the rule's expression does
// not compile; the list is then empty.
std::vector<LinkRecord> getHyperlinksInfo(const std::u32string& text, const LinkRule& rule,
                                          const CaptureOptions& options = {}, transform::StageReport* report = nullptr,
                                          bool* ok = nullptr);

// The same in two steps, so that the links of several rules bound each other's windows.
// 1. The links of one rule: their places in the text, the link as it goes into the table
//    (completed, references decoded in formatted text, after-capture steps applied) and the
//    code written in it. False when the expression does not compile.
struct FoundLink {
    std::size_t start = 0, end = 0;
    std::u32string link, code;
};
bool findLinks(const std::u32string& text, const LinkRule& rule, const CaptureOptions& options,
               std::vector<FoundLink>& out, transform::StageReport* report = nullptr);
// 2. The text in which codes, passwords and remarks are sought, with the places of every
//    link of the capture, and the records of one rule's links in it.
class SearchedText;
class CaptureText {
public:
    CaptureText(const std::u32string& text, const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                const CaptureOptions& options, transform::StageReport* report = nullptr);
    ~CaptureText();
    CaptureText(const CaptureText&) = delete;
    CaptureText& operator=(const CaptureText&) = delete;
    // The records of the rules' links (found[i] holds what rules[i] found), rule by rule:
    // "自动" pairs codes and links over all of them.
    std::vector<LinkRecord> records(const std::vector<LinkRule>& rules,
                                    std::vector<std::vector<FoundLink>> found) const;

private:
    std::unique_ptr<SearchedText> d;
};
std::vector<std::pair<std::size_t, std::size_t>> spansOf(const std::vector<FoundLink>& found);

// Records of several rules as one list: by position, then link, code, remarks and type.
void sortRecords(std::vector<LinkRecord>& records);

// ---- one rule over a large text, in pieces ---------------------------------------------

// A UTF-8 text read in pieces, from several threads at once.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t size() const = 0;
    // Bytes [at, at + n) of the text into out; false when they cannot be read.
    virtual bool read(std::size_t at, std::size_t n, char* out) const = 0;
};

// Whether the capture in pieces gives the records of getHyperlinksInfo on the whole text
// (its indentation removed) for this rule: an expression whose matches stay within a line
// (characters, '.', escaped punctuation, '*' runs, '?' and '+' after one character), code
// and password keywords written as plain words, no stage steps, no formatted text.
bool capturesInPieces(const LinkRule& rule, const CaptureOptions& options);

// One record as the capture in pieces hands it over: UTF-8, the remarks with the password
// in front of the lines as in LinkRecord.
struct PieceRecord {
    std::size_t index = 0; // the record's number in the capture, from 1
    std::string_view link, code, remarks, type;
};
// Appends a record to out as the caller writes records; called on several threads at once.
using PieceFormat = std::function<void(std::string& out, const PieceRecord& record)>;

enum class PiecesOutcome {
    Done,       // every record was handed over, in text order
    Whole,      // a search ran into its limits: capture the whole text instead
    OverBudget, // the capture budget ran out (budgetEntry names the searching rule)
    TooLarge,   // the remarks would exceed INT_REMARKS_TOTAL
    ReadError,  // the source could not be read
};

// The capture of one rule (capturesInPieces) over the text of source: the text is
// decoded, its indentation removed and searched in pieces split at line feeds, each with
// enough of the text around it to find what its links' windows and remarks reach, on up
// to threads threads (0: one per processor), pieces of about pieceBytes bytes (0: sized
// to the text and the threads), each thread under a capture budget (re::Budget) whose
// searches are named by budgetEntry. The records are written with format once all of the
// text is searched and handed to emit in text order, a run of them at a time; nothing is
// handed over unless the outcome is Done.
PiecesOutcome captureInPieces(const ByteSource& source, const LinkRule& rule, const std::u32string& budgetEntry,
                              const PieceFormat& format, const std::function<void(std::string_view)>& emit,
                              std::u32string* exceeded = nullptr, unsigned threads = 0, std::size_t pieceBytes = 0);

// Removes the white space at the start of every line, line breaks included, so that
// indentation and empty lines disappear.
std::u32string stripLineIndent(std::u32string_view text);
// The same, in place (no second copy of a large text).
void stripLineIndentInPlace(std::u32string& text);

} // namespace quenlor::linkcapture
