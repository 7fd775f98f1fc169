#include "clipboard/x11/x11owner.h"
#include "clipboard/x11/x11reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quenlor::clipboard::x11 {

namespace {
template <class T> std::unique_ptr<T, decltype(&std::free)> owned(T* p) { return {p, &std::free}; }

std::mutex instanceMutex;
std::unique_ptr<SelectionOwner>& instanceSlot() {
    static std::unique_ptr<SelectionOwner> slot;
    return slot;
}

// A requestor that stops fetching the chunks of a large transfer is given up after this.
constexpr std::chrono::seconds TRANSFER_TIMEOUT{10};
} // namespace

SelectionOwner* SelectionOwner::instance() {
    std::lock_guard l(instanceMutex);
    auto& slot = instanceSlot();
    if (slot && slot->dead_) slot.reset();
    if (!slot) {
        std::unique_ptr<SelectionOwner> o(new SelectionOwner());
        if (!o->init()) return nullptr;
        slot = std::move(o);
    }
    return slot.get();
}

SelectionOwner* SelectionOwner::existing() {
    std::lock_guard l(instanceMutex);
    return instanceSlot().get();
}

bool SelectionOwner::init() {
    if (pipe(wakeFds_) != 0) return false;
    fcntl(wakeFds_[0], F_SETFL, O_NONBLOCK);
    fcntl(wakeFds_[0], F_SETFD, FD_CLOEXEC);
    fcntl(wakeFds_[1], F_SETFD, FD_CLOEXEC);
    window_ = connectWithHiddenWindow(c_);
    if (!window_) return false;
    clipboard_ = atom("CLIPBOARD");
    // Data above what one request can carry goes in INCR chunks.
    std::size_t maxRequest = static_cast<std::size_t>(xcb_get_maximum_request_length(c_)) * 4;
    chunk_ = std::clamp<std::size_t>(maxRequest > 4096 ? maxRequest - 1024 : 4096, 4096, 1024 * 1024);
    xcb_flush(c_);
    if (xcb_connection_has_error(c_) || clipboard_ == XCB_ATOM_NONE) return false;
    thread_ = std::thread([this] { loop(); });
    return true;
}

SelectionOwner::~SelectionOwner() {
    if (thread_.joinable()) {
        kick('q');
        thread_.join();
    }
    if (c_) xcb_disconnect(c_);
    for (int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

void SelectionOwner::kick(char what) {
    if (wakeFds_[1] >= 0) {
        ssize_t n = ::write(wakeFds_[1], &what, 1);
        (void)n;
    }
}

xcb_atom_t SelectionOwner::atom(const std::string& name) {
    std::lock_guard l(atomsMutex_);
    return internAtom(c_, atoms_, name);
}

bool SelectionOwner::publish(Content content) {
    {
        std::lock_guard l(m_);
        if (dead_) return false;
        content_ = std::move(content);
        owned_ = true;
    }
    xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
    auto reply = owned(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    bool ok = reply && reply->owner == window_;
    if (!ok) {
        std::lock_guard l(m_);
        owned_ = false;
        content_ = {};
        cv_.notify_all();
    }
    // The reply wait may have queued events the owner thread has not seen yet.
    kick('k');
    return ok;
}

std::optional<Content> SelectionOwner::current() {
    std::lock_guard l(m_);
    if (!owned_) return std::nullopt;
    return content_;
}

void SelectionOwner::waitUntilLost() {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return !owned_ || dead_; });
}

void SelectionOwner::loop() {
    while (true) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
            handle(ev);
            std::free(ev);
        }
        if (xcb_connection_has_error(c_)) break;
        auto now = std::chrono::steady_clock::now();
        for (auto it = transfers_.begin(); it != transfers_.end();)
            it = now - it->second.touched > TRANSFER_TIMEOUT ? transfers_.erase(it) : std::next(it);
        pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        poll(fds, 2, transfers_.empty() ? -1 : 1000);
        if (fds[1].revents & POLLIN) {
            char buf[64];
            bool quit = false;
            ssize_t n;
            while ((n = ::read(wakeFds_[0], buf, sizeof buf)) > 0)
                if (std::memchr(buf, 'q', static_cast<std::size_t>(n))) quit = true;
            if (quit) return;
        }
    }
    std::lock_guard l(m_);
    dead_ = true;
    owned_ = false;
    content_ = {};
    cv_.notify_all();
}

void SelectionOwner::handle(xcb_generic_event_t* ev) {
    switch (ev->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST: answer(*reinterpret_cast<xcb_selection_request_event_t*>(ev)); break;
    case XCB_SELECTION_CLEAR: {
        auto* e = reinterpret_cast<xcb_selection_clear_event_t*>(ev);
        if (e->selection != clipboard_) break;
        // A clear from an earlier loss may arrive after we took the selection again.
        auto reply = owned(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
        if (reply && reply->owner == window_) break;
        std::lock_guard l(m_);
        owned_ = false;
        content_ = {};
        cv_.notify_all();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        if (e->state == XCB_PROPERTY_DELETE) sendChunk(e->window, e->atom);
        break;
    }
    default: break;
    }
}

void SelectionOwner::answer(const xcb_selection_request_event_t& req) {
    // Obsolete clients name no property: the target is the property then.
    xcb_atom_t property = req.property == XCB_ATOM_NONE ? req.target : req.property;
    bool ok = req.selection == clipboard_ && serve(req.requestor, property, req.target);
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req.time;
    n.requestor = req.requestor;
    n.selection = req.selection;
    n.target = req.target;
    n.property = ok ? property : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    xcb_send_event(c_, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c_);
}

bool SelectionOwner::serve(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target) {
    Content content;
    {
        std::lock_guard l(m_);
        if (!owned_) return false;
        content = content_;
    }
    if (target == atom("TARGETS")) {
        std::vector<xcb_atom_t> list{atom("TARGETS")};
        for (const auto& item : content.items) list.push_back(atom(item.first));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(list.size()), list.data());
        return true;
    }
    for (const auto& [name, data] : content.items) {
        if (atom(name) != target) continue;
        if (data->size() > chunk_) {
            std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &mask);
            std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(data->size(), UINT32_MAX));
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, atom("INCR"), 32, 1, &size);
            transfers_[{requestor, property}] = Transfer{data, target, 0, false, std::chrono::steady_clock::now()};
        } else {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                                static_cast<std::uint32_t>(data->size()), data->data());
        }
        return true;
    }
    return false;
}

void SelectionOwner::sendChunk(xcb_window_t requestor, xcb_atom_t property) {
    auto it = transfers_.find({requestor, property});
    if (it == transfers_.end()) return;
    Transfer& t = it->second;
    t.touched = std::chrono::steady_clock::now();
    if (t.finished) {
        transfers_.erase(it);
        bool more = std::any_of(transfers_.begin(), transfers_.end(),
                                [&](const auto& other) { return other.first.first == requestor; });
        if (!more) {
            std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &none);
        }
        xcb_flush(c_);
        return;
    }
    std::size_t len = std::min(chunk_, t.data->size() - t.offset);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, t.type, 8, static_cast<std::uint32_t>(len),
                        t.data->data() + t.offset);
    t.offset += len;
    // The empty chunk that ends the transfer has now been written.
    if (len == 0) t.finished = true;
    xcb_flush(c_);
}

} // namespace quenlor::clipboard::x11
