#pragma once
// The processing stage (filter, convert, replace) as functions of an options snapshot
// that the window fills from its widgets at dispatch time.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/constant.h"

namespace quenlor::re {
class Regex;
}

namespace quenlor::transform {

struct StageOptions {
    int filterOrder = 0;       // 0 off, 1 before capture, 2 after capture
    std::u32string filterCode; // interference code
    int filterMode = 0;        // 0 组合 (alternatives), 1 并列 (set of characters)
    int convertOrder = 0;      // 0 off, 1 before, 2 after
    int conversion = 0;        // 0..13
    int replaceOrder = 0;      // 0 off, 1 before, 2 after
    std::u32string find, replacement;
    bool regular = false;
    bool caseSensitive = false;
};

// What went wrong in a stage run (invalid patterns); the window shows it.
struct StageReport {
    std::vector<std::u32string> problems; // one message per invalid entry
    // When a step removed every character of a text that had some: which step, naming
    // its entry ("干扰码“@2.@2”过滤掉了全部文字"); the first such step of the run.
    std::u32string emptiedBy;
};

// An entry as messages quote it: long ones are shortened so the status line stays readable.
std::u32string shownEntry(std::u32string_view entry);

// A step whose result would pass text::outputCap throws text::OutputTooLarge (base/outputcap.h):
// the capture is given up. What the message calls a replacement's result:
// "查找内容“@2…@2”的替换结果".
std::u32string replacedName(std::u32string_view find);

// Runs the steps placed at the moment (1 before capture, 2 after capture).
std::u32string baseSetupChange(const std::u32string& text, int moment, const StageOptions& o,
                               StageReport* report = nullptr);
// The filter step (with its conversion, as the stage defines it).
std::u32string filterText(const std::u32string& text, const StageOptions& o, StageReport* report = nullptr);
std::u32string convertText(const std::u32string& text, const StageOptions& o);
std::u32string replaceText(const std::u32string& text, const StageOptions& o, StageReport* report = nullptr);

// Number of conversion choices and the conversion of one choice (0..13; others: unchanged).
inline constexpr int kConversionCount = 14;
std::u32string applyConversion(std::u32string_view text, int conversion);

// A substitution template: literal text, \1 .. \99 and \g<number> or \g<name> group
// references, and the escapes \a \b \f \n \r \t \v \\ and three-digit octal \ooo / \0.
// A backslash before another character that is not an ASCII letter stays as written.
class SubstitutionTemplate {
public:
    // Parses against a compiled expression; ok() is false with error() naming the fault
    // (a missing group, an unknown escape of a letter, a lone backslash at the end).
    SubstitutionTemplate(std::u32string_view templ, const re::Regex& regex);
    bool ok() const { return error_.empty(); }
    const std::u32string& error() const { return error_; }
    // The replacement for one match (groups that did not take part insert nothing).
    template <class M> std::u32string expand(std::u32string_view subject, const M& match) const {
        std::u32string out;
        for (const Part& p : parts_) {
            if (p.group < 0) {
                out.append(p.text);
            } else if (static_cast<std::size_t>(p.group) < match.groups.size() && match.groups[p.group].matched()) {
                const auto& g = match.groups[p.group];
                out.append(subject.substr(g.start, g.end - g.start));
            }
        }
        return out;
    }

private:
    struct Part {
        std::u32string text;
        int group = -1;
    };
    std::vector<Part> parts_;
    std::u32string error_;
};

// Regular-expression replace-all with a substitution template (multi-line; ignoring case
// unless caseSensitive). On an invalid expression, an invalid template or a match that
// runs over the engine's limits the text is returned unchanged and error says why.
std::u32string regexReplace(std::u32string_view text, std::u32string_view find, std::u32string_view templ,
                            bool caseSensitive, std::u32string* error = nullptr);

// The histories of the filter and find/replace entries, newest first, lists in step.
struct FilterHistory {
    std::vector<std::u32string> listFilterCodes;
    std::vector<int> listFilterModel;
};
struct FindHistory {
    std::vector<std::u32string> listFinds;
    std::vector<std::u32string> listReplaces;
    std::vector<int> listRegs;
    std::vector<int> listCases;
};
inline constexpr int kHistoryLimit = constant::INT_RECORD_COUNT;
// Records an entry at the front; an entry with the same key text is moved there with its
// new companion values; beyond the limit the oldest entry goes.
void reorderFilgers(FilterHistory& h, const std::u32string& code, int mode, int limit = kHistoryLimit);
void reorderFindes(FindHistory& h, const std::u32string& find, const std::u32string& replacement, int regular,
                   int caseSensitive, int limit = kHistoryLimit);

} // namespace quenlor::transform

namespace quenlor::publicMethods {

// Literal replace-all; distinguish 0 compares without regard to case (Unicode simple case
// folding, one character to one character), any other value with regard to case.
std::u32string ignoreCaseReplace(std::u32string_view find, std::u32string_view replacement, std::u32string_view text,
                                 int distinguish = 0);

} // namespace quenlor::publicMethods
