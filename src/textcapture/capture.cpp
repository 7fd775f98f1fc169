#include "textcapture/capture.h"

#include "base/outputcap.h"
#include "base/regex.h"
#include "base/regexmessage.h"

#include <string>

namespace quenlor::textcapture {

namespace {

std::u32string decimal(long long n) {
    std::string digits = std::to_string(n);
    return std::u32string(digits.begin(), digits.end());
}

std::u32string keyName(int which, const InterceptOptions& o) {
    return keywordName(which, which == 1 ? o.key1 : o.key2);
}

// A keyword that could not be searched (does not compile, ran over the limits), or nothing.
std::u32string keywordProblem(int which, const InterceptOptions& o, const KeywordState& k) {
    if (!k.used) return {};
    const std::u32string& key = which == 1 ? o.key1 : o.key2;
    if (!k.valid)
        return keyName(which, o) + U"无效：" + re::compileErrorMessage(k.errorCode, k.errorOffset, 0, key.size());
    if (k.overrun) return keyName(which, o) + re::limitMessage();
    return {};
}

// Why the interception left nothing, by mode; a keyword problem comes first.
std::u32string interceptionCause(const InterceptOptions& o, const InterceptReport& r, const std::u32string& problem1,
                                 const std::u32string& problem2) {
    if (!problem1.empty()) return problem1;
    if (!problem2.empty()) return problem2;
    const bool f1 = r.key1.found, f2 = r.key2.found;
    switch (o.model) {
    case 1: return keyName(1, o) + (f1 ? U"之后没有内容" : U"未找到");
    case 2: return keyName(2, o) + (f2 ? U"之前没有内容" : U"未找到");
    case 3:
    case 4:
        if (!f1 && !f2) return keyName(1, o) + U"和" + keyName(2, o) + U"都未找到";
        if (!f1) return keyName(1, o) + U"未找到";
        if (!f2) return keyName(2, o) + U"未找到";
        return keyName(1, o) + U"与" + keyName(2, o) + U"之间没有内容";
    case 5: return U"没有含" + keyName(1, o) + U"的行";
    case 6: return U"每一行都含" + keyName(1, o);
    case 7: return U"没有长度小于@2" + decimal(o.length1) + U"@2个字符的行";
    case 8: return U"没有长度大于@2" + decimal(o.length1) + U"@2个字符的行";
    case 9: return U"没有长度等于@2" + decimal(o.length1) + U"@2个字符的行";
    case 10: return U"没有长度介于@2" + decimal(o.length1) + U"@2与@2" + decimal(o.length2) + U"@2个字符之间的行";
    default: return U"筛选后没有内容";
    }
}

} // namespace

CaptureResult captureText(std::u32string_view text, const TextOptions& options, const transform::StageOptions& stage) {
    CaptureResult result;
    // Every search of the capture shares one budget; a capture that runs out of it is
    // given up whole, naming the entry that was searching.
    const re::Budget budget;
    const text::OutputBudget made(text.size());
    transform::StageReport before, after;
    std::u32string staged;
    PreparationReport prep;
    try {
        staged = transform::baseSetupChange(std::u32string(text), 1, stage, &before);
        static const std::u32string cleaning = U"清除格式";
        std::u32string piece;
        {
            const re::BudgetEntry entry(cleaning);
            piece = getTextContent(staged, options, &prep);
        }
        result.piece = transform::baseSetupChange(piece, 2, stage, &after);
    } catch (const re::BudgetExceeded& e) {
        CaptureResult abandoned;
        abandoned.abandoned = re::budgetMessage(e.entry());
        return abandoned;
    } catch (const text::OutputTooLarge& e) {
        CaptureResult abandoned;
        abandoned.abandoned = e.message();
        return abandoned;
    }

    result.problems = std::move(before.problems);
    const std::u32string problem1 = keywordProblem(1, options.intercept, prep.intercept.key1);
    const std::u32string problem2 = keywordProblem(2, options.intercept, prep.intercept.key2);

    // The first step that left nothing is the cause.
    if (text.empty())
        result.emptyCause = U"剪切板中没有文本";
    else if (staged.empty())
        result.emptyCause = before.emptiedBy;
    else if (prep.cleanedEmpty)
        result.emptyCause = U"清除格式、空行和行首空格后没有文字";
    else if (prep.interceptedEmpty)
        result.emptyCause = interceptionCause(options.intercept, prep.intercept, problem1, problem2);
    else if (result.piece.empty())
        result.emptyCause = after.emptiedBy;
    if (!result.emptyCause.empty() && !result.piece.empty()) result.numberOnly = true;
    if (result.emptyCause.empty() && result.piece.empty()) result.emptyCause = U"捕获到的内容为空";

    // The keywords' problems stand beside the stage's own, unless one is the cause.
    for (const std::u32string* p : {&problem1, &problem2})
        if (!p->empty() && *p != result.emptyCause) result.problems.push_back(*p + U"，按未找到处理");
    result.problems.insert(result.problems.end(), after.problems.begin(), after.problems.end());
    return result;
}

std::u32string nothingCapturedMessage(const CaptureResult& result) {
    return U"@1未捕获到内容@1：" + result.emptyCause + U"！";
}

} // namespace quenlor::textcapture
