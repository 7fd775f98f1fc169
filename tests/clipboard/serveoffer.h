#pragma once
// The common part of the offering test clients: puts TEXT and the given formats on the
// clipboard through the backend, prints "ready" and serves the copy until another client
// replaces it.
#include "base/strings.h"
#include "clipboard/backend.h"

#include <cstdio>
#include <string>

namespace quenlor::test {

// argv: PROGRAM TEXT [FORMAT VALUE]...; create() makes the backend. The exit code of the
// program.
template <class Create> int serveOffer(int argc, char** argv, const char* formatWord, Create create) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s TEXT [%s VALUE]...\n", argv[0], formatWord);
        return 2;
    }
    auto b = create();
    if (!b || !b->open()) return 1;
    bool ok = b->empty() && b->setUnicodeText(quenlor::text::fromUtf8(argv[1]));
    for (int i = 2; i + 1 < argc; i += 2) ok = ok && b->setData(b->registerFormat(argv[i]), argv[i + 1]);
    ok = b->close() && ok;
    if (!ok) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    b->serveUntilReplaced();
    return 0;
}

} // namespace quenlor::test
