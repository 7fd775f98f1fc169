// read and write: text files as the program reads and saves them.
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/output.h"

#include "base/files.h"
#include "base/strings.h"

#include <filesystem>

namespace quenlor::cli {

int cmdRead(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli read FILE\n"
                            "Prints the file as the program reads text files: encoding guessed,\n"
                            "line ends made LF, no byte-order mark.\n"))
        return 0;
    ArgParser p(args, {}, {});
    if (p.positional().size() != 1) throw usageError("expected one FILE");
    const std::filesystem::path path = pathArg(p.positional()[0]);
    std::u32string text;
    try {
        text = publicMethods::getTextfileContent(path);
    } catch (const std::exception& e) {
        throw failure(e.what());
    }
    writeOutput(text);
    return 0;
}

int cmdWrite(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli write [--encoding NAME] FILE\n"
                            "Writes standard input (UTF-8) as the program saves text files: LF as CR LF,\n"
                            "in UTF-8 (default), UTF-16, GB2312, GBK, GB18030 or BIG5. Exit 1 when it\n"
                            "cannot (unrepresentable character, unwritable path); the old file stays.\n"))
        return 0;
    // A FIFO is written when its reader comes, as shell tools write one.
    publicMethods::setWaitForReaders(true);
    ArgParser p(args, {}, {"encoding"});
    if (p.positional().size() != 1) throw usageError("expected one FILE");
    std::string enc = p.value("encoding").value_or("UTF-8");
    static const std::set<std::string> known = {"UTF-8", "UTF-16", "GB2312", "GBK", "GB18030", "BIG5"};
    std::string upper;
    for (char c : enc) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!known.count(upper)) throw usageError("unknown encoding " + enc);
    std::u32string text = Input(std::nullopt).text();
    if (!publicMethods::saveTextFile(pathArg(p.positional()[0]), text, upper))
        throw failure("cannot write " + p.positional()[0] + " in " + upper);
    return 0;
}

} // namespace quenlor::cli
