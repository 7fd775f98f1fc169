// Owns CLIPBOARD with the given text and extra targets, prints "ready" once it owns it,
// and serves until another client takes the selection.
// Usage: clipboard_x11_offer TEXT [TARGET VALUE]...
#include "clipboard/x11backend.h"
#include "clipboard/utf.h"

#include <cstdio>
#include <string>

using namespace quenlor::clipboard;

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s TEXT [TARGET VALUE]...\n", argv[0]);
        return 2;
    }
    auto b = X11Backend::create();
    if (!b || !b->open()) return 1;
    bool ok = b->empty() && b->setUnicodeText(utf::fromUtf8(argv[1]));
    for (int i = 2; i + 1 < argc; i += 2) ok = ok && b->setData(b->registerFormat(argv[i]), argv[i + 1]);
    ok = b->close() && ok;
    if (!ok) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    b->serveUntilReplaced();
    return 0;
}
