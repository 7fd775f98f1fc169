// Owns CLIPBOARD with the given text and extra targets, prints "ready" once it owns it,
// and serves until another client takes the selection.
// Usage: clipboard_x11_offer TEXT [TARGET VALUE]...
//        clipboard_x11_offer --silent        owns it and never answers a request (it prints
//                                            "asked" at each one)
//        clipboard_x11_offer --trickle MS    sends its text through INCR one byte every MS ms
//        clipboard_x11_offer --endless       sends INCR chunks without end
//        clipboard_x11_offer --targets N     offers N made-up targets besides UTF8_STRING
//        clipboard_x11_offer --targets-last N
//                                            offers N made-up targets, then the text only as
//                                            text/plain;charset=utf-8 and as text/html
//        clipboard_x11_offer --burst N GAP_US
//                                            copies "copy 0" .. "copy N-1" GAP_US apart, each
//                                            from a new window (as N xclip runs would),
//                                            prints "done" after the last
// The hostile owners print "asked" at every request for the text.
#include "clipboard/x11/x11backend.h"
#include "base/strings.h"
#include "serveoffer.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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
        int type = ev->response_type & 0x7f;
        std::free(ev);
        if (type == XCB_SELECTION_CLEAR) break;
        if (type == XCB_SELECTION_REQUEST) {
            std::printf("asked\n");
            std::fflush(stdout);
        }
    }
    xcb_disconnect(c);
    return 0;
}
xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                                    nullptr);
    xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// An owner that answers the text through INCR slowly (trickle > 0: one byte each time)
// or without end (trickle 0: 4 KB chunks as fast as they are taken), or offers
// `targets` made-up targets in its TARGETS (textLast: the text only after them).
int hostileOwner(int trickleMs, bool endless, int targets, bool textLast = false) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = intern(c, "CLIPBOARD"), targetsAtom = intern(c, "TARGETS"),
                     utf8 = intern(c, "UTF8_STRING"), incr = intern(c, "INCR"),
                     plainUtf8 = intern(c, "text/plain;charset=utf-8"), html = intern(c, "text/html");
    std::vector<xcb_atom_t> offered = {targetsAtom};
    if (!textLast) offered.push_back(utf8);
    {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (int i = 0; i < targets; ++i) {
            std::string name = "x-quenlor-junk-" + std::to_string(i);
            cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()));
        }
        for (auto cookie : cookies) {
            auto* r = xcb_intern_atom_reply(c, cookie, nullptr);
            if (r) offered.push_back(r->atom);
            std::free(r);
        }
    }
    if (textLast) offered.insert(offered.end(), {plainUtf8, html});
    xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    bool ok = owner && owner->owner == w;
    std::free(owner);
    if (!ok) return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    // Transfers under way: requestor window and property -> when the next chunk may go.
    using Clock = std::chrono::steady_clock;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Clock::time_point> due;
    const std::string chunk(4096, 'x');
    while (true) {
        auto now = Clock::now();
        for (auto t = due.begin(); t != due.end();) {
            if (t->second > now) {
                ++t;
                continue;
            }
            const std::string& data = endless ? chunk : chunk.substr(0, 1);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, t->first.first, t->first.second, utf8, 8,
                                static_cast<std::uint32_t>(data.size()), data.data());
            t = due.erase(t); // the next chunk goes when the requestor deletes this one
        }
        xcb_flush(c);
        int wait = 100;
        for (const auto& t : due)
            wait = std::min<int>(
                wait,
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(t.second - now).count()) + 1);
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, std::max(wait, 0));
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            int type = ev->response_type & 0x7f;
            if (type == XCB_SELECTION_CLEAR) {
                std::free(ev);
                xcb_disconnect(c);
                return 0;
            }
            if (type == 0) {
                // An error: a requestor window that went away ends its transfer.
                auto* e = reinterpret_cast<xcb_generic_error_t*>(ev);
                for (auto t = due.begin(); t != due.end();)
                    t = t->first.first == e->resource_id ? due.erase(t) : std::next(t);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                auto* n = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                if (n->state == XCB_PROPERTY_DELETE && n->window != w)
                    due[{n->window, n->atom}] = Clock::now() + std::chrono::milliseconds(endless ? 0 : trickleMs);
            } else if (type == XCB_SELECTION_REQUEST) {
                auto* req = reinterpret_cast<xcb_selection_request_event_t*>(ev);
                xcb_atom_t property = req->property ? req->property : req->target;
                if (req->target == targetsAtom) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, XCB_ATOM_ATOM, 32,
                                        static_cast<std::uint32_t>(offered.size()), offered.data());
                } else if (textLast && (req->target == plainUtf8 || req->target == html)) {
                    const std::string text = req->target == html ? "<b>many targets</b>" : "many targets";
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, req->target, 8,
                                        static_cast<std::uint32_t>(text.size()), text.data());
                } else if (textLast) {
                    property = XCB_ATOM_NONE;
                } else if (req->target == utf8 && targets > 0) {
                    const char text[] = "many targets";
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, utf8, 8, sizeof text - 1,
                                        text);
                } else if (req->target == utf8) {
                    std::printf("asked\n");
                    std::fflush(stdout);
                    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, req->requestor, XCB_CW_EVENT_MASK, &mask);
                    std::uint32_t size = 1 << 20;
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, incr, 32, 1, &size);
                } else {
                    property = XCB_ATOM_NONE;
                }
                xcb_selection_notify_event_t n{};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.time = req->time;
                n.requestor = req->requestor;
                n.selection = req->selection;
                n.target = req->target;
                n.property = property;
                xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
            }
            std::free(ev);
        }
        if (xcb_connection_has_error(c)) return 1;
    }
}

// N copies from N windows, GAP_US apart; every window answers with its own text while it
// lives (until the burst is over and the selection taken, or 10 s have passed).
int burstOwner(int n, int gapUs) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_atom_t clipboard = intern(c, "CLIPBOARD"), targetsAtom = intern(c, "TARGETS"),
                     utf8 = intern(c, "UTF8_STRING");
    std::map<xcb_window_t, std::string> texts;
    std::printf("ready\n");
    std::fflush(stdout);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now() + std::chrono::milliseconds(300); // the reader settles first
    const auto end = start + std::chrono::microseconds(std::int64_t(gapUs) * n) + std::chrono::seconds(10);
    int copied = 0;
    bool cleared = false;
    while (Clock::now() < end && !(cleared && copied == n)) {
        auto next = start + std::chrono::microseconds(std::int64_t(gapUs) * copied);
        if (copied < n && Clock::now() >= next) {
            xcb_window_t w = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            texts[w] = "copy " + std::to_string(copied);
            xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
            xcb_flush(c);
            cleared = false;
            if (++copied == n) {
                std::printf("done\n");
                std::fflush(stdout);
            }
            continue;
        }
        int waitMs = copied < n
                         ? static_cast<int>(
                               std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count())
                         : 50;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, std::max(waitMs, 0)); // the loop below always takes every queued event
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            int type = ev->response_type & 0x7f;
            if (type == XCB_SELECTION_CLEAR) {
                auto* e = reinterpret_cast<xcb_selection_clear_event_t*>(ev);
                // Taken by another client, not by the next copy of the burst.
                if (copied == n && texts.count(e->owner) && texts[e->owner] == "copy " + std::to_string(n - 1))
                    cleared = true;
            } else if (type == XCB_SELECTION_REQUEST) {
                auto* req = reinterpret_cast<xcb_selection_request_event_t*>(ev);
                xcb_atom_t property = req->property ? req->property : req->target;
                auto text = texts.find(req->owner);
                if (req->target == targetsAtom) {
                    xcb_atom_t offered[] = {targetsAtom, utf8};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, XCB_ATOM_ATOM, 32, 2,
                                        offered);
                } else if (req->target == utf8 && text != texts.end()) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, utf8, 8,
                                        static_cast<std::uint32_t>(text->second.size()), text->second.data());
                } else {
                    property = XCB_ATOM_NONE;
                }
                xcb_selection_notify_event_t n{};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.time = req->time;
                n.requestor = req->requestor;
                n.selection = req->selection;
                n.target = req->target;
                n.property = property;
                xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
                xcb_flush(c);
            }
            std::free(ev);
        }
        if (xcb_connection_has_error(c)) return 1;
    }
    xcb_disconnect(c);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--burst") return burstOwner(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 2 && std::string(argv[1]) == "--silent") return silentOwner();
    if (argc == 3 && std::string(argv[1]) == "--trickle") return hostileOwner(std::atoi(argv[2]), false, 0);
    if (argc == 2 && std::string(argv[1]) == "--endless") return hostileOwner(0, true, 0);
    if (argc == 3 && std::string(argv[1]) == "--targets") return hostileOwner(0, false, std::atoi(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--targets-last") return hostileOwner(0, false, std::atoi(argv[2]), true);
    return quenlor::test::serveOffer(argc, argv, "TARGET", [] { return X11Backend::create(); });
}
