#pragma once
// The road of one text capture, from the clipboard text to the piece appended to the
// text box: the processing stage's before-capture steps, cleaning, interception and
// number (textclean.h), the after-capture steps. The text tab and quenlor-cli both run
// it; the tab only reads its fields into the options and shows the result.
#include "textcapture/textclean.h"
#include "transform/stage.h"

#include <string>
#include <string_view>
#include <vector>

namespace quenlor::textcapture {

struct CaptureResult {
    // What is appended; empty text appends nothing.
    std::u32string piece;
    // Status-line messages about entries that could not be applied, in the order met.
    std::vector<std::u32string> problems;
};

// options.index.counter is the number of captures appended so far.
CaptureResult captureText(std::u32string_view text, const TextOptions& options,
                          const transform::StageOptions& stage);

} // namespace quenlor::textcapture
