#include "transform/stage.h"

#include "transform/langconv.h"
#include "transform/width.h"
#include "base/constant.h"
#include "base/regex.h"
#include "base/regexmessage.h"
#include "base/outputcap.h"
#include "base/strings.h"

#include <algorithm>

namespace quenlor::transform {

namespace {

std::u32string shown(std::u32string_view entry) { return shownEntry(entry); }

void addProblem(StageReport* report, std::u32string message) {
    if (report) report->problems.push_back(std::move(message));
}

// Why an interference code gives no pattern, at a position in the code as typed. In
// combination mode the code is a whole expression: when it does not compile alone its
// own error is the one to show (the parentheses put around it can hide where it is).
std::u32string filterCodeError(const re::Regex& wrapped, const StageOptions& o) {
    if (o.filterMode != 1) {
        re::Regex alone(o.filterCode, re::Multiline);
        if (!alone.valid()) return re::compileErrorMessage(alone, 0, o.filterCode.size());
    }
    return re::compileErrorMessage(wrapped, 1, o.filterCode.size());
}

bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isOctal(char32_t c) { return c >= U'0' && c <= U'7'; }

} // namespace

std::u32string shownEntry(std::u32string_view entry) {
    constexpr std::size_t kMax = 40;
    if (entry.size() <= kMax) return std::u32string(entry);
    return std::u32string(entry.substr(0, kMax)) + U"…";
}

std::u32string applyConversion(std::u32string_view text, int conversion) {
    using namespace publicMethods;
    using namespace constant;
    switch (conversion) {
    case 0: return convertQ2B(text);
    case 1: return convertQ2B(text, std::u32string(STR_FULL_ANGLE_LETTER01) + std::u32string(STR_FULL_ANGLE_LETTER02));
    case 2: return convertQ2B(text, STR_FULL_ANGLE_NUMBER);
    case 3:
        return convertQ2B(text, std::u32string(STR_FULL_ANGLE_LETTER01) + std::u32string(STR_FULL_ANGLE_LETTER02) +
                                    std::u32string(STR_FULL_ANGLE_NUMBER));
    case 4: return convertQ2B(text, STR_FULL_ANGLE_HYPERLINK);
    case 5: return convertQ2B(text, STR_FULL_ANGLE_CONNECT);
    case 6: return convertQ2B(text, STR_FULL_ANGLE_PUNCTUATION);
    case 7: return convertB2Q(text);
    case 8: return convertB2Q(text, STR_HALF_ANGLE_PUNCTUATION);
    case 9: return convertHtmlChar(text, 0);
    case 10: return convertHtmlChar(text, 1);
    case 11: return convertHtmlEscape(text);
    case 12: return convertS2T(text);
    case 13: return convertT2S(text);
    default: return std::u32string(text);
    }
}

std::u32string baseSetupChange(const std::u32string& text, int moment, const StageOptions& o, StageReport* report) {
    std::u32string t = text;
    // The step that leaves nothing of a text that had something is named for the user.
    auto emptied = [&](bool had, std::u32string message) {
        if (report && had && t.empty() && report->emptiedBy.empty()) report->emptiedBy = std::move(message);
    };
    if (o.filterOrder == moment) {
        const bool had = !t.empty();
        t = filterText(t, o, report);
        emptied(had, U"干扰码“@2" + shownEntry(o.filterCode) + U"@2”过滤掉了全部文字");
    }
    if (o.convertOrder == moment) t = convertText(t, o);
    if (o.replaceOrder == moment) {
        const bool had = !t.empty();
        t = replaceText(t, o, report);
        emptied(had, U"查找内容“@2" + shownEntry(o.find) + U"@2”替换后没有剩下文字");
    }
    return t;
}

std::u32string filterText(const std::u32string& text, const StageOptions& o, StageReport* report) {
    if (o.filterOrder == 0) return text;
    std::u32string t = text::isValid(text) ? text : text::sanitize(text);
    if (!o.filterCode.empty()) {
        const std::u32string pattern = o.filterMode == 1 ? U"[" + o.filterCode + U"]+" : U"(" + o.filterCode + U")";
        re::Regex rx(pattern, re::Multiline);
        const std::u32string name = U"干扰码@1" + shown(o.filterCode) + U"@1";
        const re::BudgetEntry entry(name);
        if (!rx.valid()) {
            addProblem(report, U"干扰码@1" + shown(o.filterCode) + U"@1无效：" + filterCodeError(rx, o) + U"，未过滤");
        } else {
            re::Status st = re::Status::Ok;
            std::u32string filtered = rx.replaceLiteral(t, U"", &st);
            if (st == re::Status::Ok || st == re::Status::NoMatch)
                t = std::move(filtered);
            else
                addProblem(report, U"干扰码@1" + shown(o.filterCode) + U"@1" + re::limitMessage() + U"，未过滤");
        }
    }
    return convertText(t, o);
}

std::u32string replacedName(std::u32string_view find) { return U"查找内容“@2" + shownEntry(find) + U"@2”的替换结果"; }

std::u32string convertText(const std::u32string& text, const StageOptions& o) {
    if (o.convertOrder == 0) return text;
    std::u32string out = applyConversion(text, o.conversion);
    // No conversion grows a text more than 7 times; the cap guards the dictionaries too.
    if (out.size() > text::outputCap(text.size()))
        throw text::OutputTooLarge(U"转换结果", text::outputCap(text.size()));
    text::countOutput(out.size(), [] { return std::u32string(U"转换结果"); });
    return out;
}

std::u32string replaceText(const std::u32string& text, const StageOptions& o, StageReport* report) {
    if (o.replaceOrder == 0 || o.find.empty()) return text;
    const std::u32string name = U"查找内容@1" + shown(o.find) + U"@1";
    const re::BudgetEntry entry(name);
    std::u32string out;
    if (!o.regular) {
        out = publicMethods::ignoreCaseReplace(o.find, o.replacement, text, o.caseSensitive ? 1 : 0);
    } else {
        std::u32string error;
        out = regexReplace(text, o.find, o.replacement, o.caseSensitive, &error);
        if (!error.empty()) addProblem(report, std::move(error));
    }
    text::countOutput(out.size(), [&] { return replacedName(o.find); });
    return out;
}

SubstitutionTemplate::SubstitutionTemplate(std::u32string_view t, const re::Regex& regex) {
    const std::size_t groups = regex.groupCount();
    std::u32string literal;
    auto flush = [&] {
        if (!literal.empty()) parts_.push_back({std::move(literal), -1});
        literal.clear();
    };
    auto addGroup = [&](long n, std::u32string_view written) {
        if (n < 0 || static_cast<std::size_t>(n) > groups) {
            error_ = U"替换内容引用了不存在的分组@1" + std::u32string(written) + U"@1";
            return;
        }
        flush();
        parts_.push_back({{}, static_cast<int>(n)});
    };
    std::size_t i = 0;
    while (i < t.size() && error_.empty()) {
        const char32_t c = t[i];
        if (c != U'\\') {
            literal.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= t.size()) {
            error_ = U"替换内容以单独的@1\\@1结尾";
            break;
        }
        const char32_t e = t[i + 1];
        if (e == U'g') {
            // \g<number> or \g<name>
            const std::size_t close = t.find(U'>', i + 2);
            if (i + 2 >= t.size() || t[i + 2] != U'<' || close == std::u32string_view::npos || close == i + 3) {
                error_ = U"替换内容中的@1\\g@1后应为<分组>";
                break;
            }
            const std::u32string_view name = t.substr(i + 3, close - i - 3);
            const std::u32string_view written = t.substr(i, close - i + 1);
            if (std::all_of(name.begin(), name.end(), isDigit)) {
                long n = 0;
                for (char32_t d : name) {
                    n = n * 10 + (d - U'0');
                    if (n > 100000) break;
                }
                addGroup(n, written);
            } else {
                const int n = regex.groupNumber(name);
                addGroup(n, written);
            }
            i = close + 1;
        } else if (e == U'0') {
            // Octal escape: \0, \0o, \0oo
            std::size_t j = i + 2;
            unsigned v = 0;
            while (j < t.size() && j < i + 4 && isOctal(t[j])) v = v * 8 + (t[j++] - U'0');
            literal.push_back(static_cast<char32_t>(v));
            i = j;
        } else if (isDigit(e)) {
            std::size_t j = i + 2;
            if (j < t.size() && isDigit(t[j])) {
                if (isOctal(e) && isOctal(t[j]) && j + 1 < t.size() && isOctal(t[j + 1])) {
                    const unsigned v = (e - U'0') * 64 + (t[j] - U'0') * 8 + (t[j + 1] - U'0');
                    if (v > 0377) {
                        error_ = U"替换内容中的八进制转义@1" + std::u32string(t.substr(i, 4)) + U"@1超出范围";
                        break;
                    }
                    literal.push_back(static_cast<char32_t>(v));
                    i = j + 2;
                    continue;
                }
                ++j;
            }
            long n = 0;
            for (std::size_t k = i + 1; k < j; ++k) n = n * 10 + (t[k] - U'0');
            addGroup(n, t.substr(i, j - i));
            i = j;
        } else {
            static constexpr std::u32string_view kFrom = U"abfnrtv\\";
            static constexpr std::u32string_view kTo = U"\a\b\f\n\r\t\v\\";
            const std::size_t k = kFrom.find(e);
            if (k != std::u32string_view::npos) {
                literal.push_back(kTo[k]);
            } else if (isAsciiLetter(e)) {
                error_ = U"替换内容中的转义@1\\" + std::u32string(1, e) + U"@1无效";
                break;
            } else {
                literal.push_back(U'\\');
                literal.push_back(e);
            }
            i += 2;
        }
    }
    if (error_.empty())
        flush();
    else
        parts_.clear();
}

std::u32string regexReplace(std::u32string_view text, std::u32string_view find, std::u32string_view templ,
                            bool caseSensitive, std::u32string* error) {
    auto fail = [&](std::u32string message) {
        if (error) *error = std::move(message);
        return std::u32string(text);
    };
    if (!text::isValid(text)) return regexReplace(text::sanitize(text), find, templ, caseSensitive, error);
    re::Regex rx(find, re::Multiline | (caseSensitive ? re::None : re::IgnoreCase));
    if (!rx.valid())
        return fail(U"查找内容@1" + shown(find) + U"@1不是有效的正则表达式：" +
                    re::compileErrorMessage(rx, 0, find.size()) + U"，未替换");
    SubstitutionTemplate tpl(templ, rx);
    if (!tpl.ok()) return fail(tpl.error() + U"，未替换");
    re::Status st = re::Status::Ok;
    std::u32string out = rx.replace(
        text, [&](const re::Match& m) { return tpl.expand(text, m); }, &st);
    if (st == re::Status::TooLarge) throw text::OutputTooLarge(replacedName(find), text::outputCap(text.size()));
    if (st != re::Status::Ok && st != re::Status::NoMatch)
        return fail(U"查找内容@1" + shown(find) + U"@1" + re::limitMessage() + U"，未替换");
    return out;
}

void reorderFilgers(FilterHistory& h, const std::u32string& code, int mode, int limit) {
    auto it = std::find(h.listFilterCodes.begin(), h.listFilterCodes.end(), code);
    if (it != h.listFilterCodes.end()) {
        const auto k = it - h.listFilterCodes.begin();
        h.listFilterCodes.erase(it);
        h.listFilterModel.erase(h.listFilterModel.begin() + k);
    } else {
        while (!h.listFilterCodes.empty() && static_cast<int>(h.listFilterCodes.size()) >= limit) {
            h.listFilterCodes.pop_back();
            h.listFilterModel.pop_back();
        }
    }
    h.listFilterCodes.insert(h.listFilterCodes.begin(), code);
    h.listFilterModel.insert(h.listFilterModel.begin(), mode);
}

void reorderFindes(FindHistory& h, const std::u32string& find, const std::u32string& replacement, int regular,
                   int caseSensitive, int limit) {
    auto it = std::find(h.listFinds.begin(), h.listFinds.end(), find);
    if (it != h.listFinds.end()) {
        const auto k = it - h.listFinds.begin();
        h.listFinds.erase(it);
        h.listReplaces.erase(h.listReplaces.begin() + k);
        h.listRegs.erase(h.listRegs.begin() + k);
        h.listCases.erase(h.listCases.begin() + k);
    } else {
        while (!h.listFinds.empty() && static_cast<int>(h.listFinds.size()) >= limit) {
            h.listFinds.pop_back();
            h.listReplaces.pop_back();
            h.listRegs.pop_back();
            h.listCases.pop_back();
        }
    }
    h.listFinds.insert(h.listFinds.begin(), find);
    h.listReplaces.insert(h.listReplaces.begin(), replacement);
    h.listRegs.insert(h.listRegs.begin(), regular);
    h.listCases.insert(h.listCases.begin(), caseSensitive);
}

} // namespace quenlor::transform

namespace quenlor::publicMethods {

std::u32string ignoreCaseReplace(std::u32string_view find, std::u32string_view replacement, std::u32string_view text,
                                 int distinguish) {
    if (find.empty()) return std::u32string(text);
    const std::size_t cap = text::outputCap(text.size());
    if (distinguish != 0) {
        // The result's length is known from the number of occurrences before it is made.
        std::size_t hits = 0;
        for (std::size_t at = text.find(find); at != std::u32string_view::npos; at = text.find(find, at + find.size()))
            ++hits;
        if (replacement.size() > find.size() &&
            hits > (cap - std::min(cap, text.size())) / (replacement.size() - find.size()))
            throw text::OutputTooLarge(transform::replacedName(find), cap);
        return text::replaceAll(text, find, replacement);
    }
    if (!text::isValid(text)) return ignoreCaseReplace(find, replacement, text::sanitize(text), distinguish);
    re::Regex rx(re::escape(find), re::IgnoreCase);
    re::Status st = re::Status::Ok;
    std::u32string out = rx.replaceLiteral(text, replacement, &st);
    if (st == re::Status::TooLarge) throw text::OutputTooLarge(transform::replacedName(find), cap);
    // A literal match cannot run over the limits; fall back to exact case if it ever does.
    if (!rx.valid() || (st != re::Status::Ok && st != re::Status::NoMatch))
        return ignoreCaseReplace(find, replacement, text, 1);
    return out;
}

} // namespace quenlor::publicMethods
