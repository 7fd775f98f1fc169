#pragma once
// One rule over a large text in pieces: the text is cut at line feeds, each piece read where
// it lies and searched on its own thread with enough of the text around it, and the
// records are those of the capture of the whole text. Used by the capture only.
#include "linkcapture/capture.h"
#include "linkcapture/engine.h"

#include <cstddef>
#include <optional>

namespace quenlor::linkcapture::detail {

// Whether the capture in pieces gives the records of the whole capture for this rule: an
// expression whose matches stay within a line (characters, '.', escaped punctuation, '*'
// runs, '?' and '+' after one character), code and password keywords written as plain
// words, no stage steps, no formatted text.
bool capturesInPieces(const LinkRule& rule, const CaptureOptions& options);

struct PieceOptions {
    unsigned threads = 0;       // 0: one per processor, and per megabyte of text at most
    std::size_t pieceBytes = 0; // 0: sized to the text and the threads
};

// The capture of one rule (capturesInPieces) over the text of source, its records written
// through writer. Each thread searches under a capture budget of its own (re::Budget).
// Nothing when a search ran into PCRE2's limits: the whole text is to be captured instead.
std::optional<LinkCapture> captureInPieces(const ByteSource& source, const LinkRule& rule, const RecordWriter& writer,
                                           const PieceOptions& options = {});

} // namespace quenlor::linkcapture::detail
