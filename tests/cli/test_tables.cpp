// The library's case tables run through quenlor-cli: wherever a command is the core
// function, its cases are the library's, so the command line and the library cannot
// drift apart. A case the command cannot express (a value it does not show, an option it
// lacks) is left out and counted.
#include "base/casekeys.h"
#include "cli/clirun.h"
#include "clipboard/casekeys.h"
#include "common/casetable.h"
#include "common/tempdir.h"
#include "linkcapture/casekeys.h"
#include "linkcapture/engine.h"
#include "settings/database.h"
#include "textcapture/casekeys.h"
#include "transform/casekeys.h"
#include "base/markup.h"
#include "base/strings.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace quenlor::test {
namespace {

std::string table(const std::string& area, const std::string& name) {
    return std::string(QUENLOR_TESTS_DIR) + "/" + area + "/data/" + name;
}

std::string opt(const std::string& name, const std::string& value) { return "--" + name + "=" + value; }

bool hasNul(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a.find('\0') != std::string::npos) return true;
    return false;
}

// How many cases of a table went through the command line; printed at the end.
class Tally {
public:
    explicit Tally(std::string name) : name_(std::move(name)) {}
    ~Tally() { std::cout << name_ << ": " << ran_ << " cases through quenlor-cli, " << left_ << " left out\n"; }
    void ran() { ++ran_; }
    void leftOut(const Case& c) {
        c.leaveUnchecked();
        ++left_;
    }
    int ranCount() const { return ran_; }
    int leftCount() const { return left_; }

private:
    std::string name_;
    int ran_ = 0;
    int left_ = 0;
};

// Adds "--name=value" for each key the case has.
void passOn(const Case& c, std::vector<std::string>& args, const std::map<std::string, std::string>& keyToOption) {
    for (const auto& [key, option] : keyToOption)
        if (c.has(key)) args.push_back(opt(option, c.at(key)));
}

// The rule keys of the link tables and the options of `quenlor-cli links` that take them.
const std::map<std::string, std::string> kRuleOptions = {{"domain", "domain"},           {"code", "code"},
                                                         {"password", "password"},       {"code_at", "code-at"},
                                                         {"password_at", "password-at"}, {"remarks", "remarks"}};

// The records `quenlor-cli links` printed against the case's count and r1…rN (link, code and
// remarks), with the running index; with type given, each record's type too.
void expectRecords(const Case& c, const std::string& out, const std::string* type) {
    const auto rows = recordsOf(out);
    const int count = c.integer("count", -1);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(count)) << out;
    for (int k = 0; k < count; ++k) {
        const std::string key = "r" + std::to_string(k + 1);
        EXPECT_TRUE(c.has(key)) << "no " << key << " for a count of " << count;
        const std::string want = c.get(key);
        if (static_cast<std::size_t>(k) >= rows.size()) continue;
        const auto& f = rows[k];
        EXPECT_EQ(f.size(), 5u) << out;
        if (f.size() != 5) continue;
        EXPECT_EQ(f[0], std::to_string(k + 1));
        EXPECT_EQ(f[1] + "\t" + f[2] + "\t" + f[3], want) << key;
        if (type) {
            EXPECT_EQ(f[4], *type);
        }
    }
}

// Whether a case gives one of the keys a value outside the range the command accepts for
// its option: the library holds such a value to its bounds, the command refuses it as
// bad usage (exit 2), as its help says.
bool outsideCommandRange(const Case& c, const std::map<std::string, std::pair<int, int>>& ranges) {
    for (const auto& [key, range] : ranges) {
        if (!c.has(key)) continue;
        const int v = c.integer(key, range.first);
        if (v < range.first || v > range.second) return true;
    }
    return false;
}

TEST(CliTables, WidthThroughConvert) {
    static const std::map<std::pair<std::string, std::string>, std::string> names = {
        {{"q2b", ""}, "q2b"},
        {{"q2b", "LETTER01+LETTER02"}, "q2b-letter"},
        {{"q2b", "NUMBER"}, "q2b-digit"},
        {{"q2b", "LETTER01+LETTER02+NUMBER"}, "q2b-alnum"},
        {{"q2b", "HYPERLINK"}, "q2b-link"},
        {{"q2b", "CONNECT"}, "q2b-connect"},
        {{"q2b", "PUNCTUATION"}, "q2b-punct"},
        {{"b2q", ""}, "b2q"},
        {{"b2q", "HALFPUNCT"}, "b2q-punct"},
        {{"html-name", ""}, "html-name"},
        {{"html-code", ""}, "html-code"},
        {{"unescape", ""}, "html-unescape"},
        {{"width", ""}, "width"},
    };
    Tally tally("width.cases");
    for (const auto& c : loadCases(table("transform", "width.cases"), casekeys::width)) {
        auto it = names.find({c.at("op"), c.get("set")});
        if (it == names.end()) {
            tally.leftOut(c);
            continue;
        }
        const CliRun r = runCli({"convert", it->second}, c.at("input"));
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, c.at("expect") + (it->second == "width" ? "\n" : ""));
        tally.ran();
    }
    EXPECT_EQ(tally.leftCount(), 0) << "every width operation has its conversion name";
}

TEST(CliTables, ChineseConversionThroughConvert) {
    Tally tally("langconv.cases");
    for (const auto& c : loadCases(table("transform", "langconv.cases"), casekeys::langconv)) {
        const CliRun r = runCli({"convert", c.at("dir")}, c.at("input"));
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, c.at("expect"));
        tally.ran();
    }
}

TEST(CliTables, NumeralThroughNumeral) {
    Tally tally("numeral.cases");
    for (const auto& c : loadCases(table("transform", "numeral.cases"), casekeys::numeral)) {
        c.leaveUnchecked({"ten"}); // the text tab's numbering form, no option of the command
        const std::string& number = c.at("number");
        if (number.rfind("--", 0) == 0) { // the command would read it as an option
            tally.leftOut(c);
            continue;
        }
        const CliRun everyday = runCli({"numeral", number});
        const CliRun formal = runCli({"numeral", "--formal", number});
        if (c.integer("error", 0)) {
            EXPECT_EQ(everyday.exit, 2) << everyday.out;
            EXPECT_EQ(formal.exit, 2) << formal.out;
        } else {
            EXPECT_EQ(everyday.exit, 0) << everyday.err;
            EXPECT_EQ(everyday.out, c.at("everyday") + "\n");
            EXPECT_EQ(formal.exit, 0) << formal.err;
            EXPECT_EQ(formal.out, c.at("formal") + "\n");
        }
        tally.ran();
    }
}

TEST(CliTables, StageThroughStage) {
    Tally tally("stage.cases");
    for (const auto& c : loadCases(table("transform", "stage.cases"), casekeys::stage)) {
        std::vector<std::string> args = {"stage", opt("moment", std::to_string(c.integer("moment", 1)))};
        passOn(c, args,
               {{"filter", "filter"},
                {"code", "code"},
                {"mode", "filter-mode"},
                {"convert", "convert"},
                {"conversion", "conversion"},
                {"replace", "replace"},
                {"find", "find"},
                {"replacement", "replacement"}});
        if (c.integer("regex", 0)) args.push_back("--regex");
        if (c.integer("case", 0)) args.push_back("--case");
        if (hasNul(args)) {
            tally.leftOut(c);
            continue;
        }
        const CliRun r = runCli(args, c.at("input"));
        EXPECT_EQ(r.out, c.at("expect"));
        // Each entry that cannot be applied is named on standard error, with exit 1.
        EXPECT_EQ(r.exit, c.integer("problems", 0) > 0 ? 1 : 0) << r.err;
        tally.ran();
    }
}

TEST(CliTables, RegexTemplatesThroughStage) {
    Tally tally("template.cases");
    for (const auto& c : loadCases(table("transform", "template.cases"), casekeys::stageTemplate)) {
        if (c.at("find").empty()) { // the stage skips a replacement without a pattern
            tally.leftOut(c);
            continue;
        }
        const std::vector<std::string> args = {
            "stage",   "--moment=1", "--replace=1", opt("find", c.at("find")), opt("replacement", c.at("template")),
            "--regex", "--case"};
        if (hasNul(args)) {
            tally.leftOut(c);
            continue;
        }
        const CliRun r = runCli(args, c.at("input"));
        EXPECT_EQ(r.out, c.at("expect"));
        EXPECT_EQ(r.exit, c.integer("error", 0) ? 1 : 0) << r.err;
        tally.ran();
    }
}

// The runs as the markup table writes them: "P text", "1 text" or "2 text", one a line.
std::string runsOf(const std::string& out) {
    static const std::map<std::string, std::string> letters = {{"plain", "P"}, {"Empha1", "1"}, {"Empha2", "2"}};
    std::string runs;
    for (const auto& fields : recordsOf(out)) {
        const auto it = fields.size() == 2 ? letters.find(fields[0]) : letters.end();
        const std::string letter = it == letters.end() ? "?" : it->second;
        runs += (runs.empty() ? "" : "\n") + letter + " " + (fields.size() == 2 ? fields[1] : std::string());
    }
    return runs;
}

TEST(CliTables, MarkupThroughMarkup) {
    Tally tally("markup.cases");
    for (const auto& c : loadCases(table("base", "markup.cases"), casekeys::markup)) {
        // "-": the message comes on standard input, whatever its characters.
        const CliRun status = runCli({"markup", "-"}, c.at("message"));
        EXPECT_EQ(status.exit, 0) << status.err;
        EXPECT_EQ(runsOf(status.out), c.at("runs"));
        const CliRun tip = runCli({"markup", "--tooltip", "-"}, c.at("message"));
        EXPECT_EQ(tip.exit, 0) << tip.err;
        EXPECT_EQ(runsOf(tip.out), c.has("tooltip") ? c.at("tooltip") : c.at("runs"));
        tally.ran();
    }
}

TEST(CliTables, HtmlFormatEntriesThroughCfhtml) {
    Tally tally("cfhtml_decode.cases");
    for (const auto& c : loadCases(table("clipboard", "cfhtml_decode.cases"), casekeys::cfhtmlDecode)) {
        c.leaveUnchecked({"prefix"}); // the command prints no header prefix
        if (c.has("unset")) {
            EXPECT_EQ(c.at("unset"), "yes");
            const CliRun r = runCli({"cfhtml"}, c.at("entry"));
            EXPECT_EQ(r.exit, 1) << "not an entry: " << r.out;
            EXPECT_EQ(r.out, "");
            tally.ran();
            continue;
        }
        for (const char* part : {"html", "fragment", "selection", "source", "version"}) {
            if (!c.has(part)) continue;
            SCOPED_TRACE(part);
            const CliRun r = runCli({"cfhtml", opt("part", part)}, c.at("entry"));
            if (c.at(part) == "<unset>") {
                EXPECT_EQ(r.exit, 1) << r.out;
            } else {
                EXPECT_EQ(r.exit, 0) << r.err;
                EXPECT_EQ(r.out, c.at(part));
            }
        }
        tally.ran();
    }
}

TEST(CliTables, LinkEngineThroughLinks) {
    Tally tally("engine_cases.cases");
    for (const auto& c : loadCases(table("linkcapture", "engine_cases.cases"), casekeys::engine)) {
        c.leaveUnchecked({"p#"}); // the command prints no positions
        // The command takes the road of a capture, which first removes the indentation of
        // every line; the engine's cases whose text has none are the road's cases too.
        const std::u32string text = c.u32("text");
        const std::string name = c.get("name", "R");
        std::vector<std::string> args = {"links", opt("expr", c.at("expr")), opt("name", name)};
        passOn(c, args, kRuleOptions);
        if (linkcapture::stripLineIndent(text) != text || hasNul(args)) {
            tally.leftOut(c);
            continue;
        }
        const CliRun r = runCli(args, c.at("text"));
        if (outsideCommandRange(c, {{"code_at", {0, 2}}, {"password_at", {0, 2}}, {"remarks", {0, 6}}})) {
            EXPECT_EQ(r.exit, 2) << r.out;
            EXPECT_EQ(r.out, "");
            c.leaveUnchecked({"count", "r#"});
            tally.ran();
            continue;
        }
        EXPECT_EQ(r.exit, 0) << r.err;
        expectRecords(c, r.out, &name);
        tally.ran();
    }
    EXPECT_GT(tally.ranCount(), tally.leftCount()) << "most engine cases are the command's cases";
}

// The share texts: one rule through the rule options, two rules stored in a database.
TEST(CliTables, ShareTextsThroughLinks) {
    Tally tally("share_texts.cases");
    TempDir dir;
    int dbs = 0;
    for (const auto& c : loadCases(table("linkcapture", "share_texts.cases"), casekeys::shareTexts)) {
        c.leaveUnchecked({"p#"}); // the command prints no positions
        std::vector<std::string> args = {"links"};
        if (c.get("formatted", "0") == "1") args.push_back("--html");
        const std::string names[2] = {c.get("name", "R"), c.get("name2", "R2")};
        if (c.has("expr2")) {
            const std::string db = (dir / ("rules" + std::to_string(++dbs) + ".db")).string();
            EXPECT_TRUE(publicMethods::createTables(db));
            for (const std::string suffix : {"", "2"}) {
                EXPECT_TRUE(publicMethods::setDatabFromSQL(
                    db,
                    "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, domain, remarks) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {names[suffix.empty() ? 0 : 1], c.at("expr" + suffix), c.get("code" + suffix),
                     c.get("password" + suffix), std::int64_t(c.integer("code_at" + suffix, 0)),
                     std::int64_t(c.integer("password_at" + suffix, 0)), c.get("domain" + suffix),
                     std::int64_t(c.integer("remarks" + suffix, 0))}));
            }
            args.insert(args.end(), {opt("db", db), opt("rule", "1"), opt("rule", "2")});
        } else {
            args.insert(args.end(), {opt("expr", c.at("expr")), opt("name", names[0])});
            passOn(c, args, kRuleOptions);
        }
        const CliRun r = runCli(args, c.at("text"));
        EXPECT_EQ(r.exit, 0) << r.err;
        expectRecords(c, r.out, c.has("expr2") ? nullptr : &names[0]);
        tally.ran();
    }
}

std::string escapeField(const std::string& s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
    return out;
}

TEST(CliTables, TextExportThroughExport) {
    Tally tally("export_text.cases");
    for (const auto& c : loadCases(table("linkcapture", "export_text.cases"), casekeys::exportText)) {
        TempDir dir;
        std::string line;
        for (const char* key : {"index", "link", "code", "remarks", "type"})
            line += (line.empty() ? "" : "\t") + escapeField(c.at(key));
        const auto file = dir / "out.txt";
        const CliRun r = runCli({"export", "--format=txt", file.string()}, line + "\n");
        EXPECT_EQ(r.exit, 0) << r.err;
        // The file has the program's CR LF line ends.
        std::string written = std::filesystem::exists(file) ? readBytes(file) : std::string();
        std::string lf;
        for (std::size_t i = 0; i < written.size(); ++i)
            if (!(written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n')) lf += written[i];
        EXPECT_EQ(lf, c.at("expect"));
        tally.ran();
    }
}

const std::map<std::string, std::pair<int, int>> kTextRanges = {
    {"mode", {0, 10}},    {"match", {0, 3}},           {"keys", {0, 3}}, {"len1", {1, 9999}}, {"len2", {1, 9999}},
    {"start", {0, 9999}}, {"counter", {0, 1000000000}}};

// Runs the text command for a case of a text cleaning table.
void expectText(const Case& c, const std::vector<std::string>& args, const std::string& input) {
    const CliRun r = runCli(args, input);
    if (outsideCommandRange(c, kTextRanges)) {
        EXPECT_EQ(r.exit, 2) << r.out;
        EXPECT_EQ(r.out, "");
        c.leaveUnchecked({"expect"});
        return;
    }
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, c.at("expect"));
}

// The text command's options for the keys of the text cleaning tables. Cleanings the
// table leaves off are turned off (the command has them on by default).
std::vector<std::string> textArgs(const Case& c, bool html, bool blank, bool indent) {
    std::vector<std::string> args = {"text"};
    if (!html) args.push_back("--no-clean-html");
    if (!blank) args.push_back("--no-blank-lines");
    if (!indent) args.push_back("--no-indent");
    passOn(c, args,
           {{"mode", "mode"},
            {"match", "match"},
            {"keys", "keys"},
            {"key1", "key1"},
            {"key2", "key2"},
            {"len1", "len1"},
            {"len2", "len2"},
            {"style", "style"},
            {"start", "start"},
            {"counter", "counter"}});
    if (c.integer("enter", 0)) args.push_back("--enter");
    if (c.integer("formatted", 0)) args.push_back("--formatted");
    return args;
}

TEST(CliTables, InterceptionThroughText) {
    Tally tally("intercept.cases");
    for (const auto& c : loadCases(table("textcapture", "intercept.cases"), casekeys::intercept)) {
        const auto args = textArgs(c, false, false, false);
        if (hasNul(args)) {
            tally.leftOut(c);
            continue;
        }
        expectText(c, args, c.at("text"));
        tally.ran();
    }
}

TEST(CliTables, HtmlCleaningThroughText) {
    Tally tally("html.cases");
    for (const auto& c : loadCases(table("textcapture", "html.cases"), casekeys::html)) {
        expectText(c, {"text", "--no-blank-lines", "--no-indent"}, c.at("html"));
        tally.ran();
    }
}

TEST(CliTables, TextContentThroughText) {
    Tally tally("content.cases");
    for (const auto& c : loadCases(table("textcapture", "content.cases"), casekeys::content)) {
        if (c.has("blankline0") || c.has("blankline1")) { // one helper of the cleaning, no command
            tally.leftOut(c);
            continue;
        }
        const auto args = textArgs(c, c.integer("html", 0) != 0, c.integer("blank", 0) != 0,
                                   c.integer("indent", 0) != 0);
        if (hasNul(args)) {
            tally.leftOut(c);
            continue;
        }
        expectText(c, args, c.at("text"));
        tally.ran();
    }
}

TEST(CliTables, CaptureRoadThroughText) {
    Tally tally("capture.cases");
    for (const auto& c : loadCases(table("textcapture", "capture.cases"), casekeys::capture)) {
        bool stage = false;
        for (const char* key :
             {"filter", "code", "filtermode", "convert", "conversion", "replace", "find", "with", "regex", "case"})
            stage = stage || c.has(key);
        if (stage || c.integer("problems", 0) != 0) { // the command runs the road with its stage off
            tally.leftOut(c);
            continue;
        }
        const auto args = textArgs(c, c.integer("html", 0) != 0, c.integer("blank", 0) != 0,
                                   c.integer("indent", 0) != 0);
        expectText(c, args, c.at("text"));
        // What the text tab would say goes to standard error, markup removed.
        const std::string cause = text::toUtf8(markup::stripMarkers(c.u32("message", U"")));
        std::string said;
        if (c.integer("numberonly", 0))
            said = "quenlor-cli text: 只有序号，没有正文：" + cause + "\n";
        else if (!cause.empty())
            said = "quenlor-cli text: 未捕获到内容：" + cause + "！\n";
        EXPECT_EQ(runCli(args, c.at("text")).err, said);
        tally.ran();
    }
}

} // namespace
} // namespace quenlor::test
