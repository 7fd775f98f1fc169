#pragma once
// Link capture of one text, the road that the link tab's dispatch and quenlor-cli both
// take: the indentation of every line removed, then one rule or several stored rules
// applied, their records merged in text order.
#include "linkcapture/engine.h"
#include "transform/stage.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quenlor::linkcapture {

// Which rules a capture applies.
struct RuleChoice {
    bool several = false;
    LinkRule rule;                  // one rule: its fields as typed, named for the type column
    std::vector<std::int64_t> ids;  // several rules: the ids of the stored rules
    std::filesystem::path database; // ... read from this database file

    static RuleChoice one(LinkRule rule);
    static RuleChoice stored(std::vector<std::int64_t> ids, std::filesystem::path database);
};

enum class CaptureFailure {
    None,
    NoRule,        // several rules, none ticked: the capture ends without a word
    BadExpression, // an expression that is empty (one rule) or does not compile
    OverBudget,    // the searches ran out of the capture budget (re::Budget): given up
    TooLarge,      // the records' remarks would exceed INT_REMARKS_TOTAL: given up
};

struct LinkCapture {
    std::vector<LinkRecord> records;      // in text order
    std::vector<std::u32string> problems; // invalid stage entries, each once
    CaptureFailure failure = CaptureFailure::None;
    std::u32string failedRule;   // the rule that failed
    std::u32string message;      // the status line's message of a failure (empty: none)
    std::string rulesUnreadable; // several rules: why their database could not be read (then
                                 // no rules were applied; empty when it was read)
    bool failed() const { return failure != CaptureFailure::None; }
};

// The capture of one text (taken over, so a large text is not held twice).
LinkCapture captureLinks(std::u32string text, const RuleChoice& rules, const CaptureOptions& options = {});
// The capture of one rule over a large UTF-8 text read from source, in pieces
// (captureInPieces), when the rule and options allow it (capturesInPieces): the records are
// written with format and go to emit in text order; the result holds no records. whole is set when the capture
// cannot be made in pieces: captureLinks on the whole text gives the result then. A read
// error sets unreadable.
struct PiecedCapture {
    LinkCapture result; // its failure and message as captureLinks would give them
    bool whole = false, unreadable = false;
};
PiecedCapture captureLinksInPieces(const ByteSource& source, const LinkRule& rule, const CaptureOptions& options,
                                   const PieceFormat& format, const std::function<void(std::string_view)>& emit);

// What stands in the way of a rule as typed, worded for the user: an empty expression or
// one that does not compile, a domain the check refuses (then not applied), keywords that
// do not compile (then not sought). Empty when there is nothing.
std::vector<std::u32string> ruleProblems(const LinkRule& rule);

// Several rules on a text whose indentation is removed already: every rule's links bound
// the others' windows, the records are merged in text order. A rule whose expression does
// not compile fails the capture.
LinkCapture applyRules(const std::u32string& text, const std::vector<LinkRule>& rules,
                       const CaptureOptions& options = {});

} // namespace quenlor::linkcapture
