#include "textcapture/capture.h"

namespace quenlor::textcapture {

CaptureResult captureText(std::u32string_view text, const TextOptions& options,
                          const transform::StageOptions& stage) {
    CaptureResult result;
    transform::StageReport report;
    std::u32string before = transform::baseSetupChange(std::u32string(text), 1, stage, &report);
    std::u32string piece = getTextContent(before, options);
    result.piece = transform::baseSetupChange(piece, 2, stage, &report);
    result.problems = std::move(report.problems);
    return result;
}

} // namespace quenlor::textcapture
