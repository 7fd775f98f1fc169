#include "clipboard/x11/x11reader.h"

#include "clipboard/backend.h"

#include <xcb/res.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quenlor::clipboard::x11 {

namespace {
struct ThreadReader {
    std::unique_ptr<Reader> reader;
    std::chrono::steady_clock::time_point lastFailure{};
    bool failed = false;
    std::uint64_t changesBefore = 0; // owner changes counted by earlier connections
};
thread_local ThreadReader tls;

template <class T> std::unique_ptr<T, decltype(&std::free)> owned(T* p) { return {p, &std::free}; }
} // namespace

Reader* Reader::forThisThread() {
    if (tls.reader && (tls.reader->stale_ || xcb_connection_has_error(tls.reader->c_))) {
        // The count goes on from where the old connection left it, one further: a change
        // may have come while no connection was listening.
        tls.changesBefore = tls.reader->changes_ + 1;
        tls.reader.reset();
    }
    if (tls.reader) return tls.reader.get();
    // After a failure, try again only now and then.
    auto now = std::chrono::steady_clock::now();
    if (tls.failed && now - tls.lastFailure < std::chrono::seconds(1)) return nullptr;
    std::unique_ptr<Reader> r(new Reader());
    if (!r->init()) {
        tls.failed = true;
        tls.lastFailure = now;
        return nullptr;
    }
    tls.failed = false;
    r->changes_ = tls.changesBefore;
    tls.reader = std::move(r);
    return tls.reader.get();
}

xcb_window_t connectWithHiddenWindow(xcb_connection_t*& c) {
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return 0;
    xcb_window_t window = xcb_generate_id(c);
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window;
}

Reader::~Reader() {
    if (c_) xcb_disconnect(c_);
}

bool Reader::init() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    window_ = connectWithHiddenWindow(c_);
    if (!window_) return false;
    clipboard_ = atom("CLIPBOARD");
    auto version = owned(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (version && ext && ext->present) {
        xfixes_ = true;
        xfixesEvent_ = ext->first_event;
        xcb_xfixes_select_selection_input(c_, window_, clipboard_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    xcb_flush(c_);
    return !xcb_connection_has_error(c_) && clipboard_ != 0;
}

xcb_atom_t internAtom(xcb_connection_t* c, std::map<std::string, xcb_atom_t>& cache, const std::string& name) {
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto reply = owned(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    if (!reply) return XCB_ATOM_NONE;
    cache[name] = reply->atom;
    return reply->atom;
}

xcb_atom_t Reader::atom(const std::string& name) { return internAtom(c_, atoms_, name); }

std::string Reader::atomName(xcb_atom_t a) { return atomNames({a}).front(); }

std::vector<std::string> Reader::atomNames(const std::vector<xcb_atom_t>& atoms) {
    std::vector<std::string> out(atoms.size());
    // All requests first, then the replies: one round trip for any number of names.
    std::vector<std::pair<std::size_t, xcb_get_atom_name_cookie_t>> pending;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        auto it = names_.find(atoms[i]);
        if (it != names_.end())
            out[i] = it->second;
        else
            pending.emplace_back(i, xcb_get_atom_name(c_, atoms[i]));
    }
    // Owners may offer ever new names; the memory stays bounded.
    if (names_.size() + pending.size() > 8 * MAX_TARGETS) names_.clear();
    for (const auto& [i, cookie] : pending) {
        auto reply = owned(xcb_get_atom_name_reply(c_, cookie, nullptr));
        if (!reply) continue;
        out[i].assign(xcb_get_atom_name_name(reply.get()),
                      static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
        names_[atoms[i]] = out[i];
    }
    return out;
}

xcb_window_t Reader::owner(xcb_atom_t selection) {
    auto reply = owned(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr));
    return reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

bool Reader::hasClientIds() {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_res_id);
    return ext && ext->present;
}

std::optional<std::uint32_t> Reader::clientPid(xcb_window_t window) {
    if (!hasClientIds()) return std::nullopt;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = owned(xcb_res_query_client_ids_reply(c_, xcb_res_query_client_ids(c_, 1, &spec), nullptr));
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
        if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
        return *xcb_res_client_id_value_value(it.data);
    }
    return std::nullopt;
}

void Reader::note(xcb_generic_event_t* ev) {
    if (xfixes_ && (ev->response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(ev);
        if (n->selection == clipboard_) ++changes_;
    }
}

std::uint64_t Reader::changes() {
    if (!xfixes_) return ++changes_;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
        note(ev);
        std::free(ev);
    }
    return changes_;
}

void Reader::waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout, int wakeFd) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // changes() reads everything the socket holds, so poll() sees each new event.
    while (changes() == seen && !xcb_connection_has_error(c_)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
        if (wakeFd >= 0 && (fds[1].revents & POLLIN)) {
            drainPipe(wakeFd);
            return;
        }
    }
}

xcb_generic_event_t* Reader::waitEvent(std::chrono::steady_clock::time_point deadline) {
    const ReadWait wait(deadline, wakeFd_);
    while (true) {
        // Checked before every event, so that an owner flooding us cannot hold the read.
        if (wait.givenUp()) {
            stale_ = true;
            return nullptr;
        }
        if (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) return ev;
        if (xcb_connection_has_error(c_)) return nullptr;
        wait.wait(xcb_get_file_descriptor(c_));
    }
}

bool Reader::readProperty(xcb_atom_t property, std::string& out, xcb_atom_t* type) {
    out.clear();
    std::uint32_t offset = 0; // in 32-bit units
    while (true) {
        auto reply = owned(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, offset, 0x1000000), nullptr));
        if (!reply) return false;
        if (type) *type = reply->type;
        int len = xcb_get_property_value_length(reply.get());
        out.append(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<std::size_t>(len));
        if (reply->bytes_after == 0 || len == 0) break;
        offset += static_cast<std::uint32_t>(len) / 4;
    }
    xcb_delete_property(c_, window_, property);
    xcb_flush(c_);
    return true;
}

Status Reader::readIncr(xcb_atom_t property, std::string& out) {
    out.clear();
    // Even outside a ReadBound an endless transfer ends.
    const auto end = std::chrono::steady_clock::now() + READ_BOUND;
    while (true) {
        auto deadline = std::min(std::chrono::steady_clock::now() + WAIT, end);
        bool chunkReady = false;
        while (!chunkReady) {
            xcb_generic_event_t* ev = waitEvent(deadline);
            if (!ev) return xcb_connection_has_error(c_) ? Status::Error : Status::Timeout;
            if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                chunkReady = p->window == window_ && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            } else {
                note(ev);
            }
            std::free(ev);
        }
        std::string chunk;
        if (!readProperty(property, chunk, nullptr)) return Status::Error;
        if (chunk.empty()) return Status::Ok;
        out += chunk;
    }
}

Status Reader::convert(xcb_atom_t selection, xcb_atom_t target, std::string& out, xcb_atom_t* type) {
    out.clear();
    changes(); // drop what is queued, counting owner changes
    if (owner(selection) == XCB_WINDOW_NONE) return Status::NoSelection;
    xcb_atom_t property = atom("QUENLOR_SELECTION");
    xcb_delete_property(c_, window_, property);
    xcb_convert_selection(c_, window_, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(c_);
    auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (true) {
        xcb_generic_event_t* ev = waitEvent(deadline);
        if (!ev) return xcb_connection_has_error(c_) ? Status::Error : Status::Timeout;
        if ((ev->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
            note(ev);
            std::free(ev);
            continue;
        }
        auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(ev);
        bool ours = n->requestor == window_ && n->selection == selection && n->target == target;
        xcb_atom_t answered = n->property;
        std::free(ev);
        if (!ours) continue;
        if (answered == XCB_ATOM_NONE) return Status::Refused;
        xcb_atom_t t = XCB_ATOM_NONE;
        if (!readProperty(answered, out, &t)) return Status::Error;
        if (t == atom("INCR")) {
            // Deleting the INCR property (done by readProperty) starts the transfer.
            Status s = readIncr(answered, out);
            if (s != Status::Ok) out.clear();
            if (type) *type = target;
            return s;
        }
        if (type) *type = t;
        return Status::Ok;
    }
}

Status Reader::targets(xcb_atom_t selection, std::vector<xcb_atom_t>& out) {
    out.clear();
    std::string bytes;
    Status s = convert(selection, atom("TARGETS"), bytes);
    if (s != Status::Ok) return s;
    out.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        xcb_atom_t a;
        std::memcpy(&a, bytes.data() + i, 4);
        out.push_back(a);
    }
    return Status::Ok;
}

} // namespace quenlor::clipboard::x11
