#include "linkcapture/capture.h"

#include "base/regex.h"
#include "base/regexmessage.h"
#include "linkcapture/linktext.h"
#include "linkcapture/ruledb.h"

#include <algorithm>
#include <iterator>

namespace quenlor::linkcapture {

RuleChoice RuleChoice::one(LinkRule rule) {
    RuleChoice c;
    c.rule = std::move(rule);
    return c;
}

RuleChoice RuleChoice::stored(std::vector<std::int64_t> ids, std::filesystem::path database) {
    RuleChoice c;
    c.several = true;
    c.ids = std::move(ids);
    c.database = std::move(database);
    return c;
}

namespace {

// The engine meets an invalid stage entry once per link and again in its copy of the
// text; the user is told once.
void addProblems(std::vector<std::u32string>& into, const transform::StageReport& found) {
    for (const auto& p : found.problems)
        if (std::find(into.begin(), into.end(), p) == into.end()) into.push_back(p);
}

LinkCapture failure(LinkCapture out, const std::u32string& rule, std::u32string message) {
    out.records.clear();
    out.failure = CaptureFailure::BadExpression;
    out.failedRule = rule;
    out.message = std::move(message);
    return out;
}

// A rule as the message of a capture that runs out of time names it.
std::u32string ruleEntry(const LinkRule& rule) {
    return rule.name.empty() ? U"表达式" : U"筛选规则“@2" + transform::shownEntry(rule.name) + U"@2”";
}

LinkCapture captureWithin(std::u32string text, const RuleChoice& rules, const CaptureOptions& given);

LinkCapture tooLarge() {
    LinkCapture out;
    out.failure = CaptureFailure::TooLarge;
    out.message = U"@1已放弃本次捕获@1：链接的备注合计超过1600万字，请减少备注的行数或让表达式只匹配链接！";
    return out;
}

} // namespace

std::vector<std::u32string> ruleProblems(const LinkRule& rule) {
    std::vector<std::u32string> out;
    if (rule.expression.empty()) {
        out.push_back(U"表达式为空");
    } else {
        const re::Regex rx(convertExpression(rule.expression));
        if (!rx.valid()) {
            // The place of the fault in the expression as typed: the longest start of the
            // expression whose conversion ends before the fault (every '*' stands for the
            // longer run it becomes).
            const std::u32string_view e = rule.expression;
            std::size_t lo = 0, hi = e.size();
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo + 1) / 2;
                if (convertExpression(e.substr(0, mid)).size() <= rx.errorOffset())
                    lo = mid;
                else
                    hi = mid - 1;
            }
            const std::size_t at = lo;
            out.push_back(U"表达式有误：" + re::compileErrorMessage(rx.errorCode(), at, 0, rule.expression.size()));
        }
    }
    if (!rule.domain.empty() && rectifyDomain(rule.domain).empty()) out.push_back(U"域名格式不正确，不会用来补全链接");
    const std::pair<const std::u32string*, std::u32string_view> keywords[] = {
        {&rule.extraction, U"提取码关键字有误："}, {&rule.password, U"解压密码关键字有误："}};
    for (const auto& [k, lead] : keywords) {
        if (k->empty()) continue;
        const re::Regex rx(*k);
        if (!rx.valid()) out.push_back(std::u32string(lead) + re::compileErrorMessage(rx, 0, k->size()));
    }
    return out;
}

LinkCapture captureLinks(std::u32string text, const RuleChoice& rules, const CaptureOptions& given) {
    // Every search of the capture shares one budget; a capture that runs out of it is
    // given up whole (no records), naming the rule or entry that was searching.
    const re::Budget budget;
    try {
        return captureWithin(std::move(text), rules, given);
    } catch (const re::BudgetExceeded& e) {
        LinkCapture out;
        out.failure = CaptureFailure::OverBudget;
        out.message = re::budgetMessage(e.entry());
        return out;
    } catch (const RemarksTooLarge&) {
        return tooLarge();
    }
}

PiecedCapture captureLinksInPieces(const ByteSource& source, const LinkRule& rule, const CaptureOptions& options,
                                   const PieceFormat& format, const std::function<void(std::string_view)>& emit) {
    PiecedCapture out;
    // An empty expression or one that does not compile is told as captureLinks tells it.
    if (!capturesInPieces(rule, options) || !isCorrectRegular(convertExpression(rule.expression))) {
        out.whole = true;
        return out;
    }
    const std::u32string entryName = ruleEntry(rule);
    std::u32string exceeded;
    switch (captureInPieces(source, rule, entryName, format, emit, &exceeded)) {
    case PiecesOutcome::Done: break;
    case PiecesOutcome::Whole: out.whole = true; break;
    case PiecesOutcome::ReadError: out.unreadable = true; break;
    case PiecesOutcome::TooLarge: out.result = tooLarge(); break;
    case PiecesOutcome::OverBudget:
        out.result.failure = CaptureFailure::OverBudget;
        out.result.message = re::budgetMessage(exceeded);
        break;
    }
    return out;
}

namespace {

LinkCapture captureWithin(std::u32string text, const RuleChoice& rules, const CaptureOptions& given) {
    LinkCapture out;
    stripLineIndentInPlace(text);
    // Formatted text falls back to plain text when the clipboard offered no markup.
    CaptureOptions options = given;
    options.formatted = given.formatted && hasMarkup(text);
    transform::StageReport report;
    if (!rules.several) {
        const LinkRule& rule = rules.rule;
        bool ok = !rule.expression.empty() && isCorrectRegular(convertExpression(rule.expression));
        const std::u32string entryName = ruleEntry(rule);
        const re::BudgetEntry entry(entryName);
        if (ok) out.records = getHyperlinksInfo(text, rule, options, &report, &ok);
        addProblems(out.problems, report);
        if (!ok) return failure(std::move(out), rule.name, U"表达式为@2空@2或填写不正确！");
        return out;
    }
    if (rules.ids.empty()) {
        out.failure = CaptureFailure::NoRule;
        return out;
    }
    // Rules that no longer exist are skipped.
    std::string unreadable;
    const std::vector<LinkRule> list = readRules(rules.database, rules.ids, &unreadable);
    LinkCapture applied = applyRules(text, list, options);
    applied.rulesUnreadable = std::move(unreadable);
    return applied;
}

} // namespace

LinkCapture applyRules(const std::u32string& text, const std::vector<LinkRule>& rules, const CaptureOptions& options) {
    LinkCapture out;
    transform::StageReport report;
    // The links of every rule are found first, so that each link's windows end at its
    // neighbours whichever rule found them.
    std::vector<std::vector<FoundLink>> found(rules.size());
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const std::u32string entryName = ruleEntry(rules[i]);
        const re::BudgetEntry entry(entryName);
        // A stored expression that does not compile abandons the capture.
        if (!findLinks(text, rules[i], options, found[i], &report)) {
            addProblems(out.problems, report);
            return failure(std::move(out), rules[i].name,
                           U"筛选规则“@2" + rules[i].name + U"@2”的表达式为@2空@2或填写不正确！");
        }
        for (const FoundLink& f : found[i]) spans.emplace_back(f.start, f.end);
    }
    static const std::u32string keywords = U"提取码或解压密码关键字";
    const re::BudgetEntry entry(keywords);
    if (!spans.empty()) out.records = CaptureText(text, spans, options, &report).records(rules, std::move(found));
    addProblems(out.problems, report);
    sortRecords(out.records);
    return out;
}

} // namespace quenlor::linkcapture
