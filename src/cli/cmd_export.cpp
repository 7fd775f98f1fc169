// export: link records (TSV) written as the link tab's export writes them.
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/input.h"

#include "linkcapture/export.h"
#include "base/constant.h"
#include "base/files.h"
#include "base/records.h"
#include "base/strings.h"

#include <cctype>
#include <filesystem>

namespace quenlor::cli {

namespace {

std::string upperCase(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

long long parseIndex(const std::u32string& field, std::size_t line) {
    if (const auto v = records::parseIndex(field)) return *v;
    throw usageError("record " + std::to_string(line) + ": the index '" + text::toUtf8(field) +
                     "' is not a whole number");
}

} // namespace

int cmdExport(const Args& args, const ProgramFolders& folders) {
    if (helpRequested(args, "Usage: quenlor-cli export --format txt|xlsx|html [--template FILE] [--encoding NAME] OUT\n"
                            "Reads link records from standard input (TSV: index, link, code, remarks, type, as\n"
                            "printed by 'links') and writes OUT as the link tab's export does: text blocks,\n"
                            "an .xlsx workbook, or a web page from the template (default: images/Template.html\n"
                            "beside quenlor-cli, or in <prefix>/share/quenlor when installed). Text and page in\n"
                            "UTF-8 (default), UTF-16, GB2312, GBK, GB18030 or BIG5. The file is replaced whole\n"
                            "or left as it was.\n"
                            "Exit 2 for bad usage, no records or a template without both loop markers; exit 1\n"
                            "when the template cannot be read or OUT cannot be written.\n"))
        return 0;
    // A FIFO is written when its reader comes, as shell tools write one.
    publicMethods::setWaitForReaders(true);
    ArgParser p(args, {}, {"format", "template", "encoding"});
    if (p.positional().size() != 1) throw usageError("expected one OUT file");
    const std::filesystem::path out = pathArg(p.positional()[0]);
    const auto format = p.value("format");
    if (!format || (*format != "txt" && *format != "xlsx" && *format != "html"))
        throw usageError("--format must be txt, xlsx or html");
    const std::string enc = upperCase(p.value("encoding").value_or("UTF-8"));
    static const std::set<std::string> known = {"UTF-8", "UTF-16", "GB2312", "GBK", "GB18030", "BIG5"};
    if (!known.count(enc)) throw usageError("unknown encoding " + enc);
    if (p.value("template") && *format != "html") throw usageError("--template goes with --format html");

    const auto read = records::parse(Input(std::nullopt).bytes(), records::LINK_FIELDS.size());
    if (read.empty()) throw usageError("no link records on standard input");
    std::vector<linkcapture::LinkRow> rows;
    rows.reserve(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto& f = read[i];
        rows.push_back({parseIndex(f[0], i + 1), f[1], f[2], f[3], f[4]});
    }

    if (*format == "txt") {
        if (!publicMethods::saveTextFile(out, linkcapture::linksToText(rows), enc))
            throw failure("cannot write " + out.string() + " in " + enc);
        return 0;
    }
    if (*format == "xlsx") {
        if (!linkcapture::saveLinksWorkbook(out, rows)) throw failure("cannot write " + out.string());
        return 0;
    }
    const std::filesystem::path tmpl = p.value("template") ? pathArg(*p.value("template"))
                                                           : folders.image(constant::STR_HTML_TEMPLATE_FILE);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(tmpl, ec)) throw failure("no template file " + tmpl.string());
    std::u32string templateText;
    try {
        templateText = publicMethods::getTextfileContent(tmpl);
    } catch (const std::exception& e) {
        throw failure(e.what());
    }
    const auto page = linkcapture::buildHtmlPage(templateText, rows, enc);
    if (!page) throw usageError("the template " + tmpl.string() + " lacks [@LOOP->] or [@<-LOOP]");
    if (!publicMethods::saveTextFile(out, *page, enc)) throw failure("cannot write " + out.string() + " in " + enc);
    return 0;
}

} // namespace quenlor::cli
