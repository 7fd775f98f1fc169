// Owns CLIPBOARD with the given text and extra targets, prints "ready" once it owns it,
// and serves until another client takes the selection.
// Usage: clipboard_x11_offer TEXT [TARGET VALUE]...
//        clipboard_x11_offer --silent   (owns it and never answers a request)
#include "clipboard/x11backend.h"
#include "base/strings.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace quenlor::clipboard;

namespace {
// An owner that hangs: requests go unanswered until another client takes CLIPBOARD.
int silentOwner() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
    if (!atom) return 1;
    xcb_set_selection_owner(c, w, atom->atom, XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    bool ok = owner && owner->owner == w;
    std::free(owner);
    std::free(atom);
    if (!ok) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        bool cleared = (ev->response_type & 0x7f) == XCB_SELECTION_CLEAR;
        std::free(ev);
        if (cleared) break;
    }
    xcb_disconnect(c);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--silent") return silentOwner();
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s TEXT [TARGET VALUE]...\n", argv[0]);
        return 2;
    }
    auto b = X11Backend::create();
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
