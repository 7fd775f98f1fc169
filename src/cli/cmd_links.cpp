// links: link capture of one text as the link tab does it; dedup: what de-duplication keeps.
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/output.h"

#include "linkcapture/capture.h"
#include "linkcapture/tablealgo.h"
#include "base/markup.h"
#include "base/records.h"
#include "base/strings.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace quenlor::cli {

namespace {

std::string printRows(const std::vector<linkcapture::LinkRow>& rows) {
    std::vector<std::vector<std::u32string>> fields;
    fields.reserve(rows.size());
    for (const auto& r : rows)
        fields.push_back({text::fromUtf8(std::to_string(r.index)), r.link, r.code, r.remarks, r.type});
    return records::json({records::LINK_FIELDS.begin(), records::LINK_FIELDS.end()}, fields);
}

// The input as the capture in pieces reads it, from any of its threads.
class InputSource : public linkcapture::ByteSource {
public:
    explicit InputSource(Input& input) : input_(input), size_(input.size()) {}
    std::size_t size() const override { return size_; }
    bool read(std::size_t at, std::size_t n, char* out) const override { return input_.readAt(at, n, out); }

private:
    Input& input_;
    std::size_t size_;
};

std::int64_t ruleId(const std::string& s) {
    try {
        std::size_t used = 0;
        long long v = std::stoll(s, &used);
        if (used == s.size() && v > 0) return v;
    } catch (const std::exception&) {
    }
    throw usageError("--rule takes a rule id (a positive whole number), not '" + s + "'");
}

} // namespace

int cmdLinks(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli links [rule options] [--html] [--json] [FILE]\n"
                            "       quenlor-cli links --db FILE --rule ID [--rule ID ...] [--html] [--json] [FILE]\n"
                            "Link capture of one text (FILE or standard input) as the link tab does it: the\n"
                            "white space at the start of every line is removed, then the rule is applied.\n"
                            "--html: the text is the markup of formatted text (as with 支持格式文本): links end\n"
                            "  at their quotes, references are decoded, codes are read through the tags.\n"
                            "Rule options: --expr E (required; '*' matches a run of non-blank characters)\n"
                            "  --domain D  --code KEYWORDS  --password KEYWORDS  --code-at 0..2\n"
                            "  --password-at 0..2 (0 自动, 1 链接前, 2 链接后)  --remarks 0..7 (7: 名称)\n"
                            "  --name NAME"
                            "  (default name 自定义). With --db, the stored rules of system.db FILE with those\n"
                            "ids are applied and their records merged in text order (ids without a rule are\n"
                            "skipped). Prints index, link, code, remarks and type, one record a line.\n"
                            "Exit 2 for bad usage or an empty expression, 1 when an expression does not\n"
                            "compile or the database cannot be read.\n"))
        return 0;
    ArgParser p(args, {"json", "html"},
                {"expr", "domain", "code", "password", "code-at", "password-at", "remarks", "name", "db", "rule"});
    if (p.positional().size() > 1) throw usageError("expected at most one FILE");
    std::optional<std::string> file;
    if (!p.positional().empty()) file = p.positional()[0];

    linkcapture::RuleChoice choice;
    if (auto db = p.value("db")) {
        if (p.value("expr")) throw usageError("--expr and --db exclude each other");
        const auto ids = p.values("rule");
        if (ids.empty()) throw usageError("--db needs at least one --rule ID");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(pathArg(*db), ec)) throw usageError("no database file " + *db);
        std::vector<std::int64_t> list;
        for (const auto& s : ids) list.push_back(ruleId(s));
        choice = linkcapture::RuleChoice::stored(std::move(list), std::filesystem::absolute(pathArg(*db)));
    } else {
        auto expr = p.value("expr");
        if (!expr || expr->empty()) throw usageError("--expr is required and must not be empty");
        linkcapture::LinkRule r;
        r.expression = text::fromUtf8(*expr);
        r.domain = text::fromUtf8(p.value("domain").value_or(""));
        r.extraction = text::fromUtf8(p.value("code").value_or(""));
        r.password = text::fromUtf8(p.value("password").value_or(""));
        r.excLocat = static_cast<int>(p.intValue("code-at", 0, 2).value_or(0));
        r.pwLocat = static_cast<int>(p.intValue("password-at", 0, 2).value_or(0));
        r.remarks = static_cast<int>(p.intValue("remarks", 0, 7).value_or(0));
        r.name = text::fromUtf8(p.value("name").value_or("自定义"));
        choice = linkcapture::RuleChoice::one(std::move(r));
    }

    linkcapture::CaptureOptions options;
    options.formatted = p.has("html");
    // The capture reads the input itself (in pieces where it lies, when the rule allows);
    // the records are written as they are handed over, except for JSON.
    Input input(file);
    const InputSource source(input);
    const auto format = [](std::string& out, const linkcapture::PieceRecord& r) {
        records::appendNumbered(out, static_cast<long long>(r.index), {r.link, r.code, r.remarks, r.type});
    };
    const auto emit = [](std::string_view bytes) { writeOutput(bytes); };
    const linkcapture::RecordWriter writer{format, emit};
    linkcapture::LinkCapture result = linkcapture::captureLinks(source, choice, options,
                                                                p.has("json") ? nullptr : &writer);
    if (result.failure == linkcapture::CaptureFailure::Unreadable) throw failure("cannot read " + input.name());
    if (!result.rulesUnreadable.empty())
        throw failure("cannot read the rules in " + *p.value("db") + ": " + result.rulesUnreadable);
    if (result.failure == linkcapture::CaptureFailure::OverBudget ||
        result.failure == linkcapture::CaptureFailure::OverLimit ||
        result.failure == linkcapture::CaptureFailure::TooLarge)
        throw failure(text::toUtf8(markup::stripMarkers(result.message)));
    if (result.failed())
        throw failure("the expression of rule '" + text::toUtf8(result.failedRule) + "' does not compile");
    if (!p.has("json")) return 0;
    std::vector<linkcapture::LinkRecord>& found = result.records;
    std::vector<linkcapture::LinkRow> rows;
    rows.reserve(found.size());
    long long k = 0;
    for (auto& r : found)
        rows.push_back({++k, std::move(r.link), std::move(r.code), std::move(r.remarks), std::move(r.type)});
    writeOutput(printRows(rows));
    return 0;
}

int cmdDedup(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli dedup [--json] [FILE]\n"
                            "Reads link records (TSV: index, link, code, remarks, type, as printed by 'links')\n"
                            "from FILE or standard input and prints the records that de-duplication keeps, in\n"
                            "their order and renumbered as the link table is: of the records with one link\n"
                            "(exact comparison) the one with the longest code, then the longest remarks, then\n"
                            "the last one remains. Exit 2 for a malformed record.\n"))
        return 0;
    ArgParser p(args, {"json", "html"}, {});
    if (p.positional().size() > 1) throw usageError("expected at most one FILE");
    std::optional<std::string> file;
    if (!p.positional().empty()) file = p.positional()[0];
    const std::string input = Input(file).bytes();
    // The fields stay as read (views into the input). A link is compared as its UTF-8: a
    // plain one as read, any other written out anew into one buffer (placed once it is full).
    // The lengths of plain fields are counted in place.
    std::vector<std::array<std::string_view, 4>> read; // link, code, remarks, type
    std::vector<linkcapture::BasicDedupKey<char>> keys;
    const std::size_t lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1;
    read.reserve(lines);
    keys.reserve(lines);
    std::string rewritten;
    std::vector<std::pair<std::size_t, std::size_t>> placed; // row, start in rewritten
    std::u32string decoded;
    records::forEachRecord(input, records::LINK_FIELDS.size(), [&](const std::vector<std::string_view>& f) {
        std::string_view link = f[1];
        if (!records::isPlain(link)) {
            placed.emplace_back(keys.size(), rewritten.size());
            records::decodeField(link, decoded);
            const std::size_t at = rewritten.size();
            text::appendUtf8(rewritten, decoded);
            link = std::string_view(rewritten).substr(at); // its length; the start is placed below
        }
        read.push_back({f[1], f[2], f[3], f[4]});
        keys.push_back({link, records::fieldLength(f[2], decoded), records::fieldLength(f[3], decoded)});
    });
    for (const auto& [row, at] : placed) keys[row].link = std::string_view(rewritten).substr(at, keys[row].link.size());
    const std::vector<std::size_t> kept = linkcapture::cleanRepeat(keys);

    if (p.has("json")) {
        std::vector<linkcapture::LinkRow> rows;
        rows.reserve(kept.size());
        for (std::size_t i : kept) {
            linkcapture::LinkRow& row = rows.emplace_back();
            std::u32string* to[] = {&row.link, &row.code, &row.remarks, &row.type};
            for (std::size_t k = 0; k < 4; ++k) records::decodeField(read[i][k], *to[k]);
        }
        linkcapture::updateItemIndex(rows);
        writeOutput(printRows(rows));
        return 0;
    }
    // As the decoded records print; a plain field is written back as it came.
    std::string out;
    out.reserve(input.size() + kept.size() * 8);
    long long k = 0;
    for (std::size_t i : kept) {
        out += std::to_string(++k);
        for (std::string_view f : read[i]) {
            out.push_back('\t');
            records::appendNormalized(out, f, decoded);
        }
        out.push_back('\n');
    }
    writeOutput(out);
    return 0;
}

} // namespace quenlor::cli
