// markup: the emphasis runs of a status message or a tooltip text.
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/output.h"

#include "base/markup.h"
#include "base/records.h"
#include "base/strings.h"

namespace quenlor::cli {

int cmdMarkup(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli markup [--tooltip] [--json] MESSAGE\n"
                            "Prints the emphasis runs of a message, one per line: plain, Empha1 (between\n"
                            "two \"@1\") or Empha2 (between two \"@2\"), TAB, the run's text with\n"
                            "backslash, TAB, LF and CR written as \\\\, \\t, \\n, \\r.\n"
                            "--tooltip applies the tooltip rule: a span never crosses a line break.\n"
                            "MESSAGE \"-\" reads the message from standard input.\n"))
        return 0;
    ArgParser p(args, {"tooltip", "json"}, {});
    if (p.positional().size() != 1) throw usageError("expected one MESSAGE");
    const std::string& arg = p.positional()[0];
    std::u32string message = arg == "-" ? Input(std::nullopt).text() : text::fromUtf8(arg);
    auto runs = p.has("tooltip") ? markup::parseTooltip(message) : markup::parse(message);
    std::vector<std::vector<std::u32string>> rows;
    for (const auto& r : runs) rows.push_back({text::fromUtf8(markup::styleName(r.style)), r.text});
    if (p.has("json")) {
        writeOutput(records::json({"style", "text"}, rows));
        return 0;
    }
    std::string out;
    for (const auto& row : rows) out += records::line(row);
    writeOutput(out);
    return 0;
}

} // namespace quenlor::cli
