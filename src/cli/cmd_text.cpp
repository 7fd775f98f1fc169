// quenlor-cli numeral and text: Chinese numerals and the text-capture piece of one input.
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/output.h"

#include "textcapture/capture.h"
#include "textcapture/textclean.h"
#include "transform/numeral.h"
#include "base/markup.h"
#include "base/strings.h"

namespace quenlor::cli {

namespace {

const char* kNumeralHelp =
    "Usage: quenlor-cli numeral [--formal] NUMBER\n"
    "Prints the Chinese numeral of NUMBER (1 to 16 decimal digits): everyday digits\n"
    "(一十万零一百), or with --formal the formal ones (壹拾万零壹佰). Exit 2 outside that range.\n";

const char* kTextHelp = "Usage: quenlor-cli text [options] [FILE]\n"
                        "Prints the piece that text capture would append for FILE (or standard input):\n"
                        "HTML cleaning (character references decoded), empty lines and indentation removed,\n"
                        "interception, chapter number.\n"
                        "  --no-clean-html --no-blank-lines --no-indent   turn one of the cleanings off\n"
                        "  --formatted       the input is the fragment of a clipboard HTML entry: cleaned as\n"
                        "                    markup even without a tag (otherwise only a text holding an\n"
                        "                    HTML tag, comment or doctype is cleaned)\n"
                        "  --mode 0..10      interception: 0 none, 1 after keyword 1, 2 before keyword 2,\n"
                        "                    3 between (first pair), 4 between (every pair), 5 lines with\n"
                        "                    keyword 1, 6 lines without it, 7 lines shorter than len1,\n"
                        "                    8 longer, 9 equal, 10 longer than len1 and shorter than len2\n"
                        "  --key1 K --key2 K keywords (regular expressions, case ignored, multi-line)\n"
                        "  --match 0..3      0 empty when nothing matches, 1 the text when nothing matches,\n"
                        "                    2 empty when only one keyword matches, 3 cut at what matched\n"
                        "  --keys 0..3       keep 0 both keywords, 1 neither, 2 keyword 1 only, 3 keyword 2 only\n"
                        "  --len1 N --len2 N line lengths (1 to 9999; 50 and 100 unless given)\n"
                        "  --style S         chapter number style holding 1, 一, 壹 or １ (e.g. 第1章)\n"
                        "  --start N         start index (0 to 9999, 1 unless given)\n"
                        "  --counter N       captures already appended (0 unless given)\n"
                        "  --enter           the number on a line of its own\n"
                        "When the piece has no text of its own, or a keyword cannot be searched, the reason is\n"
                        "written to standard error (exit status 0: the piece, possibly empty, is the output).\n";

} // namespace

int cmdNumeral(const Args& args) {
    if (helpRequested(args, kNumeralHelp)) return 0;
    // A leading minus is a number's sign here, not an option.
    Args options;
    std::vector<std::string> numbers;
    for (const auto& a : args) {
        if (a.size() > 2 && a.compare(0, 2, "--") == 0)
            options.push_back(a);
        else
            numbers.push_back(a);
    }
    ArgParser p(options, {"formal"}, {});
    if (numbers.size() != 1) throw usageError("expected one NUMBER");
    try {
        std::u32string numeral = publicMethods::convertDigit2Chinese(numbers[0], p.has("formal") ? 0 : 1);
        writeOutput(numeral + U"\n");
    } catch (const publicMethods::NumeralDomainError& e) {
        throw usageError(std::string("NUMBER must be 1 to 16 decimal digits: ") + e.what());
    }
    return 0;
}

int cmdText(const Args& args) {
    if (helpRequested(args, kTextHelp)) return 0;
    ArgParser p(args, {"no-clean-html", "no-blank-lines", "no-indent", "enter", "formatted"},
                {"mode", "key1", "key2", "match", "keys", "len1", "len2", "style", "start", "counter"});
    if (p.positional().size() > 1) throw usageError("expected at most one FILE");
    textcapture::TextOptions o;
    o.cleanHtml = !p.has("no-clean-html");
    o.formatted = p.has("formatted");
    o.blankLink = !p.has("no-blank-lines");
    o.blankIndent = !p.has("no-indent");
    o.intercept.model = static_cast<int>(p.intValue("mode", 0, 10).value_or(0));
    o.intercept.matchHandle = static_cast<int>(p.intValue("match", 0, 3).value_or(0));
    o.intercept.includeHandle = static_cast<int>(p.intValue("keys", 0, 3).value_or(0));
    o.intercept.key1 = text::fromUtf8(p.value("key1").value_or(""));
    o.intercept.key2 = text::fromUtf8(p.value("key2").value_or(""));
    o.intercept.length1 = static_cast<int>(
        p.intValue("len1", textcapture::INT_LENGTH_MIN, textcapture::INT_LENGTH_MAX).value_or(50));
    o.intercept.length2 = static_cast<int>(
        p.intValue("len2", textcapture::INT_LENGTH_MIN, textcapture::INT_LENGTH_MAX).value_or(100));
    if (auto style = p.value("style")) o.index.style = text::fromUtf8(*style);
    o.index.startIndex = static_cast<int>(
        p.intValue("start", textcapture::INT_START_INDEX_MIN, textcapture::INT_START_INDEX_MAX).value_or(1));
    o.index.counter = static_cast<int>(p.intValue("counter", 0, 1'000'000'000).value_or(0));
    o.index.enter = p.has("enter");
    std::optional<std::string> file;
    if (!p.positional().empty()) file = p.positional()[0];
    // The processing stage is off here: the command shows what the text tab itself makes.
    textcapture::CaptureResult r = textcapture::captureText(Input(file).text(), o, transform::StageOptions{});
    // A capture given up (its searches ran out of time) has no output.
    if (!r.abandoned.empty()) throw failure(text::toUtf8(markup::stripMarkers(r.abandoned)));
    writeOutput(r.piece);
    // What the tab would say about it, on standard error (the piece stays the output).
    auto note = [](const std::u32string& message) {
        writeErrorLine("quenlor-cli text: " + text::toUtf8(markup::stripMarkers(message)));
    };
    if (r.piece.empty())
        note(textcapture::nothingCapturedMessage(r));
    else if (r.numberOnly)
        note(U"只有序号，没有正文：" + r.emptyCause);
    for (const auto& p : r.problems) note(p);
    return 0;
}

} // namespace quenlor::cli
