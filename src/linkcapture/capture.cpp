#include "linkcapture/capture.h"

#include "base/regex.h"
#include "base/regexmessage.h"
#include "base/strings.h"
#include "linkcapture/capturemessages.h"
#include "linkcapture/linkends.h"
#include "linkcapture/lines.h"
#include "linkcapture/linktext.h"
#include "linkcapture/pieces.h"
#include "linkcapture/ruledb.h"
#include "linkcapture/wholetext.h"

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

// A failure that keeps the problems met on the way.
LinkCapture failing(LinkCapture failure, const transform::StageReport& report) {
    addProblems(failure.problems, report);
    return failure;
}

bool compiles(const LinkRule& rule) {
    return !rule.expression.empty() && isCorrectRegular(convertExpression(rule.expression));
}

// Rules on a text whose indentation is removed already (applyRules); the keywords' searches
// are named by keywordsEntry, a failing expression by its rule when the rules are stored.
LinkCapture captureRules(const std::u32string& text, const std::vector<LinkRule>& rules, const CaptureOptions& options,
                         const std::u32string& keywordsEntry, bool stored, const std::vector<std::size_t>* blankLines) {
    LinkCapture out;
    transform::StageReport report;
    // The links of every rule are found first, so that each link's windows end at its
    // neighbours whichever rule found them.
    std::vector<std::vector<detail::FoundLink>> found(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const std::u32string entryName = detail::ruleEntry(rules[i]);
        const re::BudgetEntry entry(entryName);
        // A stored expression that does not compile abandons the capture, and so does a
        // search that cannot go on (its links would be given in part).
        switch (detail::findLinks(text, rules[i], options, found[i], &report)) {
        case CaptureFailure::BadExpression: return failing(detail::badExpression(rules[i], stored), report);
        case CaptureFailure::OverLimit: return failing(detail::givenUp(CaptureFailure::OverLimit, entryName), report);
        default: break;
        }
    }
    const re::BudgetEntry entry(keywordsEntry);
    std::size_t failedRule = 0;
    const CaptureFailure f = detail::wholeRecords(text, rules, std::move(found), options, &report, out.records,
                                                  blankLines, failedRule);
    if (f == CaptureFailure::OverLimit)
        return failing(detail::givenUp(f, detail::ruleEntry(rules[failedRule])), report);
    if (f != CaptureFailure::None) return failing(detail::givenUp(f), report);
    addProblems(out.problems, report);
    sortRecords(out.records);
    return out;
}

LinkCapture captureWithin(std::u32string text, const RuleChoice& rules, const CaptureOptions& given) {
    // The blank lines the indentation removal takes away end posts.
    std::vector<std::size_t> blankLines;
    detail::stripIndent(text, &blankLines);
    // Formatted text falls back to plain text when the clipboard offered no markup.
    CaptureOptions options = given;
    options.formatted = given.formatted && hasMarkup(text);
    if (!rules.several) {
        if (!compiles(rules.rule)) return detail::badExpression(rules.rule, false);
        // The searches of one rule's keywords are the rule's own.
        const std::u32string entryName = detail::ruleEntry(rules.rule);
        return captureRules(text, {rules.rule}, options, entryName, false, &blankLines);
    }
    if (rules.ids.empty()) return detail::givenUp(CaptureFailure::NoRule);
    // Rules that no longer exist are skipped.
    static const std::u32string keywords = U"提取码或解压密码关键字";
    std::string unreadable;
    const std::vector<LinkRule> list = readRules(rules.database, rules.ids, &unreadable);
    LinkCapture applied = captureRules(text, list, options, keywords, true, &blankLines);
    applied.rulesUnreadable = std::move(unreadable);
    return applied;
}

// The whole text of a source, decoded block by block; false when it cannot be read.
bool readWhole(const ByteSource& source, std::u32string& out) {
    text::Utf8Decoder decoder(source.size());
    constexpr std::size_t kBlock = 1u << 20;
    std::string block;
    for (std::size_t at = 0; at < source.size(); at += kBlock) {
        block.resize(std::min(kBlock, source.size() - at));
        if (!source.read(at, block.size(), block.data())) return false;
        decoder.append(block);
    }
    out = decoder.take();
    return true;
}

// The records of a capture through the writer, as one run.
void writeRecords(std::vector<LinkRecord>& records, const RecordWriter& writer) {
    std::string out, link, code, remarks, type;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const LinkRecord& r = records[i];
        link = text::toUtf8(r.link);
        code = text::toUtf8(r.code);
        remarks = text::toUtf8(r.remarks);
        type = text::toUtf8(r.type);
        writer.format(out, {i + 1, link, code, remarks, type});
    }
    records.clear();
    if (!out.empty()) writer.write(out);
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
        return detail::givenUp(CaptureFailure::OverBudget, e.entry());
    }
}

LinkCapture captureLinks(const ByteSource& source, const RuleChoice& rules, const CaptureOptions& options,
                         const RecordWriter* writer) {
    // A large text of one rule is searched in pieces where it lies; a search that runs into
    // its limits there has the whole text searched as one.
    if (writer && !rules.several && detail::capturesInPieces(rules.rule, options) && compiles(rules.rule))
        if (std::optional<LinkCapture> pieced = detail::captureInPieces(source, rules.rule, *writer)) return *pieced;
    std::u32string text;
    if (!readWhole(source, text)) return detail::givenUp(CaptureFailure::Unreadable);
    LinkCapture out = captureLinks(std::move(text), rules, options);
    if (writer && !out.failed()) writeRecords(out.records, *writer);
    return out;
}

LinkCapture applyRules(const std::u32string& text, const std::vector<LinkRule>& rules, const CaptureOptions& options) {
    static const std::u32string keywords = U"提取码或解压密码关键字";
    return captureRules(text, rules, options, keywords, true, nullptr);
}

LinkCapture getHyperlinksInfo(const std::u32string& text, const LinkRule& rule, const CaptureOptions& options) {
    return applyRules(text, {rule}, options);
}

} // namespace quenlor::linkcapture
