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

} // namespace

LinkCapture captureLinks(std::u32string text, const RuleChoice& rules, const CaptureOptions& options) {
    LinkCapture out;
    stripLineIndentInPlace(text);
    transform::StageReport report;
    if (!rules.several) {
        const LinkRule& rule = rules.rule;
        bool ok = !rule.expression.empty() && isCorrectRegular(convertExpression(rule.expression));
        if (ok) out.records = getHyperlinksInfo(text, rule, options.stage, &report, &ok);
        addProblems(out.problems, report);
        if (!ok) return failure(std::move(out), rule.name, U"表达式为@2空@2或填写不正确！");
        return out;
    }
    if (rules.ids.empty()) {
        out.failure = CaptureFailure::NoRule;
        return out;
    }
    // Rules that no longer exist are skipped.
    for (const LinkRule& rule : readRules(rules.database, rules.ids)) {
        bool ok = true;
        auto recs = getHyperlinksInfo(text, rule, options.stage, &report, &ok);
        addProblems(out.problems, report);
        // A stored expression that does not compile abandons the capture.
        if (!ok) return failure(std::move(out), rule.name, U"筛选规则“@2" + rule.name + U"@2”的表达式为@2空@2或填写不正确！");
        out.records.insert(out.records.end(), std::make_move_iterator(recs.begin()), std::make_move_iterator(recs.end()));
    }
    sortRecords(out.records);
    return out;
}

} // namespace quenlor::linkcapture
