#include "linkcapture/capture.h"

#include "linkcapture/ruledb.h"

#include <algorithm>
#include <iterator>

namespace quenlor::linkcapture {

RuleChoice RuleChoice::one(LinkRule rule) {
    RuleChoice c;
    c.rule = std::move(rule);
    return c;
}

RuleChoice RuleChoice::stored(std::vector<std::int64_t> ids, std::string dbFile) {
    RuleChoice c;
    c.several = true;
    c.ids = std::move(ids);
    c.dbFile = std::move(dbFile);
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

} // namespace

LinkCapture captureLinks(std::u32string text, const RuleChoice& rules, const CaptureOptions& options) {
    LinkCapture out;
    stripLineIndentInPlace(text);
    transform::StageReport report;
    if (!rules.several) {
        const LinkRule& rule = rules.rule;
        bool ok = !rule.expression.empty() && isCorrectRegular(convertExpression(rule.expression));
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
    return applyRules(text, readRules(rules.ids, rules.dbFile), options);
}

LinkCapture applyRules(const std::u32string& text, const std::vector<LinkRule>& rules, const CaptureOptions& options) {
    LinkCapture out;
    transform::StageReport report;
    // The links of every rule are found first, so that each link's windows end at its
    // neighbours whichever rule found them.
    std::vector<std::vector<FoundLink>> found(rules.size());
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // A stored expression that does not compile abandons the capture.
        if (!findLinks(text, rules[i], options, found[i], &report)) {
            addProblems(out.problems, report);
            return failure(std::move(out), rules[i].name,
                           U"筛选规则“@2" + rules[i].name + U"@2”的表达式为@2空@2或填写不正确！");
        }
        for (const FoundLink& f : found[i]) spans.emplace_back(f.start, f.end);
    }
    if (!spans.empty()) out.records = CaptureText(text, spans, options, &report).records(rules, std::move(found));
    addProblems(out.problems, report);
    sortRecords(out.records);
    return out;
}

} // namespace quenlor::linkcapture
