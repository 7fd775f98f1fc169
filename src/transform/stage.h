#pragma once
// The processing stage (filter, convert, replace) as functions of an options snapshot
// that the window fills from its widgets at dispatch time.
#include <string>
#include <vector>

namespace quenlor::transform {

struct StageOptions {
    int filterOrder = 0;          // 0 off, 1 before capture, 2 after capture
    std::u32string filterCode;    // interference code
    int filterMode = 0;           // 0 组合 (alternatives), 1 并列 (set of characters)
    int convertOrder = 0;         // 0 off, 1 before, 2 after
    int conversion = 0;           // 0..13
    int replaceOrder = 0;         // 0 off, 1 before, 2 after
    std::u32string find, replacement;
    bool regular = false;
    bool caseSensitive = false;
};

// What went wrong in a stage run (invalid patterns); the window shows it.
struct StageReport {
    std::vector<std::u32string> problems; // one message per invalid entry
};

// Runs the steps placed at the moment (1 before capture, 2 after capture).
std::u32string baseSetupChange(const std::u32string& text, int moment, const StageOptions& o,
                               StageReport* report = nullptr);
// The filter step (with its conversion, as the stage defines it).
std::u32string filterText(const std::u32string& text, const StageOptions& o, StageReport* report = nullptr);
std::u32string convertText(const std::u32string& text, const StageOptions& o);
std::u32string replaceText(const std::u32string& text, const StageOptions& o, StageReport* report = nullptr);

} // namespace quenlor::transform
