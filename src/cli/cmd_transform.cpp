// quenlor-cli convert and stage.
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/output.h"
#include "transform/langconv.h"
#include "transform/stage.h"
#include "transform/width.h"
#include "base/markup.h"
#include "base/regex.h"
#include "base/regexmessage.h"
#include "base/strings.h"

#include <array>

namespace quenlor::cli {

namespace {

constexpr std::array<const char*, transform::kConversionCount> kNames = {
    "q2b", "q2b-letter", "q2b-digit", "q2b-alnum", "q2b-link",      "q2b-connect", "q2b-punct",
    "b2q", "b2q-punct",  "html-name", "html-code", "html-unescape", "s2t",         "t2s"};

const char* kConvertHelp = "Usage: quenlor-cli convert NAME [FILE]\n"
                           "Applies one conversion to FILE (or standard input) and prints the result.\n"
                           "NAME: q2b, q2b-letter, q2b-digit, q2b-alnum, q2b-link, q2b-connect, q2b-punct,\n"
                           "      b2q, b2q-punct, html-name, html-code, html-unescape, s2t, t2s;\n"
                           "      width prints the display width (printable ASCII one cell, all else two).\n";

const char* kStageHelp =
    "Usage: quenlor-cli stage --moment 1|2 [step options] [FILE]\n"
    "Runs the processing stage at one moment (1 before capture, 2 after capture).\n"
    "  --filter 0|1|2 --code C --filter-mode 0|1      filter step (0 off; mode 0 alternatives, 1 characters)\n"
    "  --convert 0|1|2 --conversion 0..13             conversion step\n"
    "  --replace 0|1|2 --find F --replacement R [--regex] [--case]   replace step\n"
    "A step whose pattern does not compile passes its text on unchanged; the result is\n"
    "printed and each such entry is named on standard error (exit 1).\n";

// Streams a Simplified/Traditional conversion: the input is read and converted block by
// block, so memory stays small whatever the size of the input.
void streamChinese(const std::string& map, const std::optional<std::string>& file) {
    Input input(file);
    langconv::Converter conv(map);
    conv.start();
    // The buffers live through the loop, so that their memory is reused block after block.
    std::string out;
    std::u32string done;
    const auto flush = [&] {
        conv.takeResult(done);
        out.clear();
        text::appendUtf8(out, done);
        writeOutput(out);
    };
    input.textBlocks(1 << 16, [&](const std::u32string& decoded) {
        for (char32_t c : decoded) conv.feed(c);
        flush();
    });
    conv.end();
    flush();
}

} // namespace

int cmdConvert(const Args& args) {
    if (helpRequested(args, kConvertHelp)) return 0;
    ArgParser p(args, {}, {});
    const auto& pos = p.positional();
    if (pos.empty()) throw usageError("no conversion named (try --help)");
    if (pos.size() > 2) throw usageError("too many arguments");
    const std::string& name = pos[0];
    std::optional<std::string> file;
    if (pos.size() == 2) file = pos[1];
    if (name == "s2t" || name == "t2s") {
        streamChinese(name == "s2t" ? "zh-hant" : "zh-hans", file);
        return 0;
    }
    if (name == "width") {
        writeOutput(std::to_string(publicMethods::getTextRealLen(Input(file).text())) + "\n");
        return 0;
    }
    for (int i = 0; i < transform::kConversionCount; ++i) {
        if (name == kNames[i]) {
            writeOutput(transform::applyConversion(Input(file).text(), i));
            return 0;
        }
    }
    throw usageError("unknown conversion '" + name + "' (try --help)");
}

int cmdStage(const Args& args) {
    if (helpRequested(args, kStageHelp)) return 0;
    ArgParser p(args, {"regex", "case"},
                {"moment", "filter", "code", "filter-mode", "convert", "conversion", "replace", "find", "replacement"});
    if (p.positional().size() > 1) throw usageError("too many arguments");
    const auto moment = p.intValue("moment", 1, 2);
    if (!moment) throw usageError("--moment 1|2 is required");
    transform::StageOptions o;
    o.filterOrder = static_cast<int>(p.intValue("filter", 0, 2).value_or(0));
    o.filterCode = text::fromUtf8(p.value("code").value_or(""));
    o.filterMode = static_cast<int>(p.intValue("filter-mode", 0, 1).value_or(0));
    o.convertOrder = static_cast<int>(p.intValue("convert", 0, 2).value_or(0));
    o.conversion = static_cast<int>(p.intValue("conversion", 0, transform::kConversionCount - 1).value_or(0));
    o.replaceOrder = static_cast<int>(p.intValue("replace", 0, 2).value_or(0));
    o.find = text::fromUtf8(p.value("find").value_or(""));
    o.replacement = text::fromUtf8(p.value("replacement").value_or(""));
    o.regular = p.has("regex");
    o.caseSensitive = p.has("case");
    std::optional<std::string> file;
    if (!p.positional().empty()) file = p.positional()[0];
    transform::StageReport report;
    const std::u32string input = Input(file).text();
    std::u32string output;
    try {
        // The stage runs as in a capture, under the capture budget.
        const re::Budget budget;
        output = transform::baseSetupChange(input, static_cast<int>(*moment), o, &report);
    } catch (const re::BudgetExceeded& e) {
        throw failure(text::toUtf8(markup::stripMarkers(re::budgetMessage(e.entry()))));
    } catch (const text::OutputTooLarge& e) {
        throw failure(text::toUtf8(markup::stripMarkers(e.message())));
    }
    writeOutput(output);
    if (report.problems.empty()) return 0;
    std::string all;
    for (const auto& m : report.problems) {
        std::string line = text::toUtf8(m);
        for (const char* marker : {"@1", "@2"}) {
            for (std::size_t at; (at = line.find(marker)) != std::string::npos;) line.erase(at, 2);
        }
        all += (all.empty() ? "" : "; ") + line;
    }
    throw failure(all);
}

} // namespace quenlor::cli
