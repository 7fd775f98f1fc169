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
    // Status-line messages about entries that could not be applied (the stage's and the
    // interception keywords'), in the order met; not the one that is the empty cause.
    std::vector<std::u32string> problems;
    // Why the capture has no text of its own, naming the step and its entry
    // ("关键字1“@2第.章@2”未找到"); empty when it has some. The piece is then empty, or
    // only the number when numberOnly.
    std::u32string emptyCause;
    bool numberOnly = false;
    // Set when the capture ran out of its time budget, or a step's result would have passed
    // its cap (text::outputCap), and it was given up: the status-line message naming the
    // entry; piece, problems and emptyCause are then empty.
    std::u32string abandoned;
};

// options.index.counter is the number of captures appended so far.
CaptureResult captureText(std::u32string_view text, const TextOptions& options, const transform::StageOptions& stage);

// The status-line message of a capture that appended nothing (empty piece):
// "@1未捕获到内容@1：" and the cause.
std::u32string nothingCapturedMessage(const CaptureResult& result);

} // namespace quenlor::textcapture
