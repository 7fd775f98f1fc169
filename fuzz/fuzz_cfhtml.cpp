// libFuzzer target: decoding arbitrary bytes as an "HTML Format" entry, and the
// document every decoded entry gives when encoded again.
#include "clipboard/htmlclipboard.h"
#include "clipboard/memory/memorybackend.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace quenlor::clipboard;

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
    return 0;
}
