// cfhtml: the "HTML Format" codec on files; clipboard: the system clipboard through the
// program's own backend.
#include "cli/cliutil.h"
#include "cli/commands.h"
#include "cli/input.h"
#include "cli/output.h"

#include "clipboard/access.h"
#include "clipboard/backend.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/memory/memorybackend.h"
#include "base/strings.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace quenlor::cli {

using clipboard::HtmlClipboard;

int cmdCfhtml(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli cfhtml [--part fragment|html|selection|source|version] [FILE]\n"
                            "       quenlor-cli cfhtml --encode [--source URL] [FILE]\n"
                            "Decodes an \"HTML Format\" clipboard entry given as raw bytes and prints one of\n"
                            "its parts (default: the fragment); exit 1 when the header matches no pattern.\n"
                            "Bytes that are not UTF-8 inside a range are printed as U+FFFD.\n"
                            "--encode prints the entry that writing the input fragment would put on the\n"
                            "clipboard (default document and source unless --source is given).\n"))
        return 0;
    ArgParser p(args, {"encode"}, {"part", "source"});
    if (p.positional().size() > 1) throw usageError("expected at most one FILE");
    std::optional<std::string> file;
    if (!p.positional().empty()) file = p.positional()[0];

    if (p.has("encode")) {
        if (p.value("part")) throw usageError("--part does not go with --encode");
        std::optional<std::u32string> source;
        if (auto s = p.value("source")) {
            source = text::fromUtf8(*s);
            if (s->empty() || s->find_first_of(" \t\r\n\v\f") != std::string::npos)
                throw usageError("--source must be a non-empty address without white space");
        }
        std::string entry = HtmlClipboard::EncodeFragment(Input(file).text(), std::nullopt, std::nullopt, source);
        if (entry.empty()) throw usageError("the fragment is too large for an \"HTML Format\" entry");
        writeOutput(entry);
        return 0;
    }
    if (p.value("source")) throw usageError("--source goes with --encode");
    std::string part = p.value("part").value_or("fragment");
    clipboard::MemoryBackend unused;
    HtmlClipboard hc(unused);
    hc.DecodeClipboardSource(Input(file).bytes());
    const std::optional<std::u32string>* field = nullptr;
    if (part == "fragment")
        field = &hc.fragment;
    else if (part == "html")
        field = &hc.html;
    else if (part == "selection")
        field = &hc.selection;
    else if (part == "source")
        field = &hc.source;
    else if (part == "version")
        field = &hc.htmlClipboardVersion;
    else
        throw usageError("--part must be fragment, html, selection, source or version");
    if (!*field) throw failure("not an \"HTML Format\" entry: the header matches no pattern");
    writeOutput(**field);
    return 0;
}

namespace {

constexpr const char* NO_CLIPBOARD =
    "no system clipboard: no Wayland compositor with data-control (WAYLAND_DISPLAY) and no X display (DISPLAY) "
    "can be reached";

std::unique_ptr<clipboard::Backend> systemClipboard() {
    auto b = clipboard::createBackend();
    if (!b->isSystemClipboard()) throw failure(NO_CLIPBOARD);
    return b;
}

#ifdef _WIN32
// Windows keeps what was put on the clipboard after the writer exits.
int setInChild(const std::u32string& text) {
    auto b = systemClipboard();
    if (!clipboard::setClipboard(*b, text)) throw failure("cannot write the clipboard");
    return 0;
}
#else
// The write happens in a child process: where the content lives in the writing process
// (Wayland, X11) the child keeps serving it after this command returns, until another program
// takes the clipboard. The parent returns once the child has written. The parent never
// connects to the display itself, so the child shares no connection with it.
int setInChild(const std::u32string& text) {
    int ready[2];
    if (pipe(ready) != 0) throw failure("cannot start the clipboard server");
    pid_t pid = fork();
    if (pid < 0) throw failure("cannot start the clipboard server");
    if (pid == 0) {
        ::close(ready[0]);
        setsid();
        // Let callers that capture this command's output see it end.
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0), dup2(devnull, 1), dup2(devnull, 2);
            if (devnull > 2) ::close(devnull);
        }
        auto b = clipboard::createBackend();
        bool ok = b->isSystemClipboard() && clipboard::setClipboard(*b, text);
        char answer = !b->isSystemClipboard() ? 'n' : ok ? '1' : '0';
        ssize_t n = ::write(ready[1], &answer, 1);
        (void)n;
        ::close(ready[1]);
        if (ok && b->servesOwnContent()) b->serveUntilReplaced();
        _exit(ok ? 0 : 1);
    }
    ::close(ready[1]);
    pollfd fd{ready[0], POLLIN, 0};
    char answer = '0';
    if (poll(&fd, 1, 10000) != 1 || ::read(ready[0], &answer, 1) != 1) answer = '0';
    ::close(ready[0]);
    if (answer == 'n') throw failure(NO_CLIPBOARD);
    if (answer != '1') throw failure("cannot write the clipboard");
    return 0;
}

#endif

} // namespace

int cmdClipboard(const Args& args) {
    if (helpRequested(args, "Usage: quenlor-cli clipboard get [--html]\n"
                            "       quenlor-cli clipboard set [TEXT]\n"
                            "get prints the clipboard's text as the program reads it (--html: the\n"
                            "fragment of its \"HTML Format\" entry when it has one, else the text).\n"
                            "set puts TEXT (or standard input) on the clipboard as Unicode text. On Wayland\n"
                            "and X11 a background process serves it until another program takes the\n"
                            "clipboard. The Wayland clipboard is used when WAYLAND_DISPLAY names a\n"
                            "compositor that offers data-control, the X11 one otherwise.\n"))
        return 0;
    ArgParser p(args, {"html"}, {});
    const auto& pos = p.positional();
    if (pos.empty()) throw usageError("expected get or set");
    if (pos[0] == "get") {
        if (pos.size() != 1) throw usageError("get takes no argument");
        auto b = systemClipboard();
        clipboard::ReadResult r = clipboard::readClipboardText(*b, p.has("html"));
        if (!r.ok) throw failure("cannot read the clipboard");
        writeOutput(r.text);
        return 0;
    }
    if (pos[0] == "set") {
        if (p.has("html")) throw usageError("--html goes with get");
        if (pos.size() > 2) throw usageError("set takes at most one TEXT");
        std::u32string text = pos.size() == 2 ? text::fromUtf8(pos[1]) : Input(std::nullopt).text();
        return setInChild(text);
    }
    throw usageError("expected get or set, not " + pos[0]);
}

} // namespace quenlor::cli
