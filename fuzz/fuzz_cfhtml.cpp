// libFuzzer target: decoding arbitrary bytes as an "HTML Format" entry, and the document
// every decoded entry gives when encoded again; then an entry of the shapes programs write
// built from the input (line ends CR LF, LF or CR, SourceURL or none, offsets past the data
// or contradicting each other, fragment markers or none) and what decoding it must give.
#include "clipboard/htmlclipboard.h"
#include "clipboard/memory/memorybackend.h"

#include "base/strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

using namespace quenlor::clipboard;

namespace {

// An offset as programs write it: ten digits, or -1.
std::string offset(long long v) {
    if (v < 0) return "-1";
    std::string n = std::to_string(v);
    return n.size() < 10 ? std::string(10 - n.size(), '0') + n : n;
}

// The text between the first fragment markers after the header, if any.
std::optional<std::string> marked(const std::string& entry, std::size_t header) {
    std::size_t open = entry.find("<!--StartFragment", header);
    std::size_t start = open == std::string::npos ? open : entry.find("-->", open);
    std::size_t end = start == std::string::npos ? start : entry.find("<!--EndFragment", start + 3);
    if (end == std::string::npos) return std::nullopt;
    return entry.substr(start + 3, end - start - 3);
}

// Knobs from the first bytes, the fragment from the rest.
void shapedEntry(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return;
    const std::uint8_t knobs = data[0], skew = data[1], at = data[2];
    const std::string body(reinterpret_cast<const char*>(data) + 3, size - 3);
    const bool markers = (knobs & 0x10) == 0;
    const std::string pre = std::string("<html><body>") + (markers ? "<!--StartFragment-->" : "");
    const std::string doc = pre + body + (markers ? "<!--EndFragment-->" : "") + "</body></html>";
    const char* eols[] = {"\r\n", "\n", "\r", "\r\n"};
    const std::string eol = eols[knobs & 3];
    const bool source = knobs & 4;
    auto header = [&](long long sh, long long eh, long long sf, long long ef) {
        std::string h = "Version:0.9" + eol + "StartHTML:" + offset(sh) + eol + "EndHTML:" + offset(eh) + eol +
                        "StartFragment:" + offset(sf) + eol + "EndFragment:" + offset(ef) + eol;
        return source ? h + "SourceURL:about:blank" + eol : h;
    };
    const long long L = static_cast<long long>(header(0, 0, 0, 0).size());
    long long sh = L, eh = L + static_cast<long long>(doc.size()), sf = L + static_cast<long long>(pre.size()),
              ef = sf + static_cast<long long>(body.size());
    const int how = (knobs >> 5) & 7;
    bool contradict = false;
    if (how == 1) eh += skew, ef += skew;                               // past the data: clamped
    if (how == 2) std::swap(sf, ef), sf += 1 + skew, contradict = true; // start after end
    if (how == 3) sf = skew % (L / 2), ef = sf + at, contradict = true; // in the header
    if (how == 4) sf = eh + 1 + skew, ef = sf + at, contradict = true;  // past the data
    if (how == 5) sh = eh = -1;                                         // no document
    const std::string entry = header(sh, eh, sf, ef) + doc;
    if (static_cast<long long>(entry.size() - doc.size()) != L) return; // no longer ten digits
    MemoryBackend backend;
    HtmlClipboard hc(backend);
    hc.DecodeClipboardSource(entry);
    std::optional<std::string> want;
    if (!contradict)
        want = entry.substr(static_cast<std::size_t>(sf),
                            std::min<std::size_t>(static_cast<std::size_t>(ef), entry.size()) -
                                static_cast<std::size_t>(sf));
    else
        want = marked(entry, static_cast<std::size_t>(L));
    // Decoded text is the UTF-8 of the bytes wanted (invalid bytes replaced the same way).
    if (want) {
        if (!hc.fragment) __builtin_trap();
        if (*hc.fragment != quenlor::text::fromUtf8(*want)) __builtin_trap();
    } else if (hc.fragment) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The decoder says on standard error when offsets contradict; here that is every run.
    std::cerr.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string entry(reinterpret_cast<const char*>(data), size);
    MemoryBackend backend;
    HtmlClipboard hc(backend);
    hc.DecodeClipboardSource(entry);
    bool any = hc.html || hc.fragment || hc.selection || hc.source || hc.htmlClipboardVersion || hc.prefix;
    bool all = hc.html && hc.fragment && hc.selection && hc.source && hc.htmlClipboardVersion && hc.prefix;
    if (any != all) __builtin_trap(); // the fields are set together or not at all
    (void)HtmlClipboard::DocumentOfEntry(entry);
    // What another program offers as markup always makes an entry that decodes.
    std::string made = HtmlClipboard::EntryFromMarkup(entry);
    if (!made.empty()) {
        HtmlClipboard again(backend);
        again.DecodeClipboardSource(made);
        if (!again.fragment) __builtin_trap();
    }
    shapedEntry(data, size);
    return 0;
}
