#include "linkcapture/capturemessages.h"

#include "base/regexmessage.h"

namespace quenlor::linkcapture::detail {

std::u32string ruleEntry(const LinkRule& rule) {
    return rule.name.empty() ? U"表达式" : U"筛选规则“@2" + transform::shownEntry(rule.name) + U"@2”";
}

LinkCapture givenUp(CaptureFailure failure, const std::u32string& entry) {
    LinkCapture out;
    out.failure = failure;
    switch (failure) {
    case CaptureFailure::OverBudget: out.message = re::budgetMessage(entry); break;
    case CaptureFailure::OverLimit:
        out.message = U"@1已放弃本次捕获@1：" + (entry.empty() ? U"表达式" : entry) + re::limitMessage() +
                      U"（单次匹配的步数超过上限）！";
        break;
    case CaptureFailure::TooLarge:
        out.message = U"@1已放弃本次捕获@1：链接的备注合计超过1600万字，请减少备注的行数或让表达式只匹配链接！";
        break;
    default: break;
    }
    return out;
}

LinkCapture badExpression(const LinkRule& rule, bool stored) {
    LinkCapture out;
    out.failure = CaptureFailure::BadExpression;
    out.failedRule = rule.name;
    out.message = stored ? U"筛选规则“@2" + rule.name + U"@2”的表达式为@2空@2或填写不正确！"
                         : U"表达式为@2空@2或填写不正确！";
    return out;
}

} // namespace quenlor::linkcapture::detail
