#pragma once
// Link capture of one text, the road that the link tab's dispatch, the rule editor's
// preview and quenlor-cli all take: the indentation of every line removed, then one rule or
// several stored rules applied, their records merged in text order. A large text read
// from a source is searched in pieces on several threads when its rule allows; the
// capture decides.
#include "linkcapture/engine.h"
#include "linkcapture/result.h"
#include "transform/stage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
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

// The capture of one text (taken over, so a large text is not held twice).
LinkCapture captureLinks(std::u32string text, const RuleChoice& rules, const CaptureOptions& options = {});

// A UTF-8 text read in pieces, from several threads at once.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t size() const = 0;
    // Bytes [at, at + n) of the text into out; false when they cannot be read.
    virtual bool read(std::size_t at, std::size_t n, char* out) const = 0;
};

// One record as it is handed to a writer: UTF-8, the remarks with the password in front of
// the lines as in LinkRecord.
struct PieceRecord {
    std::size_t index = 0; // the record's number in the capture, from 1
    std::string_view link, code, remarks, type;
};

// Where the records of a capture go instead of into the result: format appends one record
// to a run of them as the caller writes records (called on several threads at once), write
// takes each run in text order. Nothing is written unless the capture succeeds.
struct RecordWriter {
    std::function<void(std::string& out, const PieceRecord& record)> format;
    std::function<void(std::string_view run)> write;
};

// The capture of the UTF-8 text of source. The capture chooses how to read it: one rule
// that allows it (an expression whose matches stay within a line, keywords written as
// plain words, no stage steps, no formatted text) over a large text is searched in pieces
// split at line feeds, on a thread per processor, each piece read where it lies; anything
// else is read whole. Either way the records are those of captureLinks on the whole text.
// With a writer they are written through it and the result holds none; without, they are
// in the result. A source that cannot be read fails the capture (Unreadable).
LinkCapture captureLinks(const ByteSource& source, const RuleChoice& rules, const CaptureOptions& options = {},
                         const RecordWriter* writer = nullptr);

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
