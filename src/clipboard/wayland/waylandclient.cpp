#include "clipboard/wayland/waylandclient.h"

#include "clipboard/backend.h"

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quenlor::clipboard::wayland {

namespace {

// Both protocols have the same messages in the same order: the code below speaks to
// either through the generic marshalling calls, with the interfaces of the bound one.
static_assert(EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE == ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE == ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_DESTROY == ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION == ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_DESTROY == ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_OFFER == ZWLR_DATA_CONTROL_SOURCE_V1_OFFER);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_DESTROY == ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_OFFER_V1_RECEIVE == ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE);
static_assert(EXT_DATA_CONTROL_OFFER_V1_DESTROY == ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);

// Listeners with untyped proxies, laid out as the generated ones.
struct DeviceListener {
    void (*dataOffer)(void*, wl_proxy*, wl_proxy*);
    void (*selection)(void*, wl_proxy*, wl_proxy*);
    void (*finished)(void*, wl_proxy*);
    void (*primarySelection)(void*, wl_proxy*, wl_proxy*);
};
struct SourceListener {
    void (*send)(void*, wl_proxy*, const char*, std::int32_t);
    void (*cancelled)(void*, wl_proxy*);
};
struct OfferListener {
    void (*offer)(void*, wl_proxy*, const char*);
};
static_assert(sizeof(DeviceListener) == sizeof(ext_data_control_device_v1_listener));
static_assert(sizeof(DeviceListener) == sizeof(zwlr_data_control_device_v1_listener));
static_assert(sizeof(SourceListener) == sizeof(ext_data_control_source_v1_listener));
static_assert(sizeof(OfferListener) == sizeof(zwlr_data_control_offer_v1_listener));

std::uint32_t versionOf(wl_proxy* p) { return wl_proxy_get_version(p); }

void destroyProxy(wl_proxy* p, std::uint32_t opcode) {
    wl_proxy_marshal_flags(p, opcode, nullptr, versionOf(p), WL_MARSHAL_FLAG_DESTROY);
}

// wl_display_roundtrip with a deadline: a compositor that takes the connection and never
// answers must not hold up the program's start. False on an error or when time runs out.
bool roundtrip(wl_display* display, std::chrono::steady_clock::time_point deadline) {
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(sync, &listener, &done);
    bool ok = true;
    while (!done && ok) {
        if (wl_display_dispatch_pending(display) < 0) {
            ok = false;
            break;
        }
        if (done) break;
        if (wl_display_prepare_read(display) != 0) continue;
        wl_display_flush(display);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) {
            wl_display_cancel_read(display);
            ok = false;
            break;
        }
        ok = wl_display_read_events(display) == 0;
    }
    wl_callback_destroy(sync);
    return done && ok;
}

// The process-wide change counter (see Client::changes).
std::atomic<std::uint64_t> changeCount{1};
// The last connection attempt reached a compositor (see Client::compositorAnswered).
std::atomic<bool> lastAnswered{false};

std::mutex instanceMutex;
struct Slot {
    std::shared_ptr<Client> client;
    std::chrono::steady_clock::time_point lastFailure{};
    bool failed = false;
    int available = -1; // the first probe's answer
};
Slot& slot() {
    static Slot s;
    return s;
}

bool waylandDisplaySet() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name;
}

// Writes to a reader that has gone must fail with EPIPE instead of ending the process.
void blockSigpipeOnThisThread() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}
void dropPendingSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) > 0) {
    }
}

constexpr std::chrono::seconds TRANSFER_TIMEOUT{10}; // a reader that stops reading is left
constexpr std::chrono::seconds CONNECT_WAIT{2};      // a compositor that does not answer at all
constexpr std::chrono::milliseconds PUBLISH_WAIT{2000};
constexpr std::size_t WRITE_CHUNK = 256 * 1024;

} // namespace

std::shared_ptr<Client> Client::instance() {
    std::shared_ptr<Client> dead;
    std::lock_guard l(instanceMutex);
    Slot& s = slot();
    if (s.client && s.client->alive()) return s.client;
    if (s.client) {
        dead = std::move(s.client); // joined outside the lock, below, when the last user lets go
        changeCount.fetch_add(1);
        s.failed = true;
        s.lastFailure = std::chrono::steady_clock::now();
    }
    if (!waylandDisplaySet()) return nullptr;
    auto now = std::chrono::steady_clock::now();
    if (s.failed && now - s.lastFailure < std::chrono::seconds(1)) return nullptr;
    std::shared_ptr<Client> c(new Client());
    if (!c->connect()) {
        s.failed = true;
        s.lastFailure = now;
        return nullptr;
    }
    s.failed = false;
    changeCount.fetch_add(1);
    s.client = c;
    return c;
}

std::shared_ptr<Client> Client::existing() {
    std::lock_guard l(instanceMutex);
    return slot().client;
}

bool Client::available() {
    {
        std::lock_guard l(instanceMutex);
        if (slot().available >= 0) return slot().available == 1;
    }
    bool yes = instance() != nullptr;
    std::lock_guard l(instanceMutex);
    if (slot().available < 0) slot().available = yes ? 1 : 0;
    return slot().available == 1;
}

std::uint64_t Client::changes() { return changeCount.load(); }

bool Client::compositorAnswered() { return lastAnswered.load(); }

bool Client::alive() {
    std::lock_guard l(m_);
    return !dead_;
}

void Client::onGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* self = static_cast<Client*>(data);
    std::string iface = interface;
    if (iface == "wl_seat" && !self->seatName_) self->seatName_ = name;
    if (iface == ext_data_control_manager_v1_interface.name) self->extName_ = name;
    if (iface == zwlr_data_control_manager_v1_interface.name) self->wlrName_ = name;
}

void Client::onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

bool Client::connect() {
    if (!waylandDisplaySet()) return false;
    display_ = wl_display_connect(nullptr);
    lastAnswered = false;
    if (!display_) return false;
    if (wake_.readFd() < 0) return false;
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener registryListener = {&Client::onGlobal, &Client::onGlobalRemove};
    wl_registry_add_listener(registry_, &registryListener, this);
    const auto deadline = std::chrono::steady_clock::now() + CONNECT_WAIT;
    const bool answered = roundtrip(display_, deadline);
    lastAnswered = answered;
    if (!answered || !seatName_ || (!extName_ && !wlrName_)) return false;
    seat_ = static_cast<wl_proxy*>(wl_registry_bind(registry_, seatName_, &wl_seat_interface, 1));
    // The current protocol when offered; its predecessor at version 1 otherwise (the
    // clipboard selection only, no primary-selection traffic).
    ext_ = extName_ != 0;
    manager_ = static_cast<wl_proxy*>(
        ext_ ? wl_registry_bind(registry_, extName_, &ext_data_control_manager_v1_interface, 1)
             : wl_registry_bind(registry_, wlrName_, &zwlr_data_control_manager_v1_interface, 1));
    if (!seat_ || !manager_) return false;

    const wl_interface* deviceInterface = ext_ ? &ext_data_control_device_v1_interface
                                               : &zwlr_data_control_device_v1_interface;
    device_ = wl_proxy_marshal_flags(manager_, EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE, deviceInterface,
                                     versionOf(manager_), 0, nullptr, seat_);
    if (!device_) return false;
    static const DeviceListener deviceListener = {&Client::onDataOffer, &Client::onSelection, &Client::onFinished,
                                                  &Client::onPrimarySelection};
    wl_proxy_add_listener(device_, reinterpret_cast<void (**)(void)>(const_cast<DeviceListener*>(&deviceListener)),
                          this);
    // The compositor answers with the current selection; nothing else runs yet, so the
    // handlers' lock is taken here as the dispatch thread takes it.
    {
        std::lock_guard l(m_);
        if (!roundtrip(display_, deadline)) return false;
    }
    thread_ = std::thread([this] { loop(); });
    return true;
}

Client::~Client() {
    if (thread_.joinable()) {
        {
            std::lock_guard l(m_);
            quit_ = true;
        }
        kick();
        thread_.join();
    }
    for (Transfer& t : transfers_) ::close(t.fd);
    if (display_) {
        for (auto& [offer, mimes] : pendingOffers_) destroyProxy(offer, EXT_DATA_CONTROL_OFFER_V1_DESTROY);
        if (offer_) destroyProxy(offer_, EXT_DATA_CONTROL_OFFER_V1_DESTROY);
        for (auto& [source, content] : sources_) destroyProxy(source, EXT_DATA_CONTROL_SOURCE_V1_DESTROY);
        if (device_) destroyProxy(device_, EXT_DATA_CONTROL_DEVICE_V1_DESTROY);
        if (manager_) destroyProxy(manager_, EXT_DATA_CONTROL_MANAGER_V1_DESTROY);
        if (seat_) wl_proxy_destroy(seat_);
        if (registry_) wl_registry_destroy(registry_);
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

void Client::kick() { wake_.wake('k'); }

void Client::markDead() {
    // Called with m_ held. The offer is let go with the other objects in the destructor;
    // nothing uses it once dead_ is set.
    dead_ = true;
    offerMimes_.clear();
    changeCount.fetch_add(1);
    cv_.notify_all();
}

void Client::loop() {
    blockSigpipeOnThisThread();
    std::vector<pollfd> fds;
    while (true) {
        {
            std::lock_guard l(m_);
            if (quit_ || dead_) return;
            while (wl_display_prepare_read(display_) != 0) {
                if (wl_display_dispatch_pending(display_) < 0) {
                    markDead();
                    return;
                }
            }
        }
        errno = 0;
        bool wantWrite = wl_display_flush(display_) < 0 && errno == EAGAIN;
        fds.assign({{wl_display_get_fd(display_), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                    {wake_.readFd(), POLLIN, 0}});
        for (const Transfer& t : transfers_) fds.push_back({t.fd, POLLOUT, 0});
        int r = poll(fds.data(), fds.size(), transfers_.empty() ? -1 : 1000);
        bool readable = r > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP));
        bool lost = false;
        if (readable) {
            lost = wl_display_read_events(display_) < 0;
        } else {
            wl_display_cancel_read(display_);
        }
        {
            std::lock_guard l(m_);
            if (lost || wl_display_dispatch_pending(display_) < 0) {
                markDead();
                return;
            }
        }
        if (r > 0) serveSends(fds, 2);
        auto now = std::chrono::steady_clock::now();
        for (auto it = transfers_.begin(); it != transfers_.end();) {
            if (now - it->touched > TRANSFER_TIMEOUT) {
                ::close(it->fd);
                it = transfers_.erase(it);
            } else {
                ++it;
            }
        }
        if (fds[1].revents & POLLIN) drainPipe(wake_.readFd());
    }
}

void Client::serveSends(std::vector<pollfd>& fds, std::size_t first) {
    // fds[first + i] belongs to transfers_[i] as it was when poll() was called; transfers
    // added since then sit at the end and wait for the next round.
    std::size_t polled = fds.size() - first;
    std::vector<bool> done(transfers_.size(), false);
    for (std::size_t i = 0; i < polled && i < transfers_.size(); ++i) {
        if (!fds[first + i].revents) continue;
        Transfer& t = transfers_[i];
        while (t.offset < t.data->size()) {
            std::size_t len = std::min(WRITE_CHUNK, t.data->size() - t.offset);
            ssize_t n = ::write(t.fd, t.data->data() + t.offset, len);
            if (n > 0) {
                t.offset += static_cast<std::size_t>(n);
                t.touched = std::chrono::steady_clock::now();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            // The reader went away (EPIPE) or the pipe failed: the transfer ends.
            if (n < 0 && errno == EPIPE) dropPendingSigpipe();
            t.offset = t.data->size();
        }
        if (t.offset >= t.data->size()) done[i] = true;
    }
    std::size_t w = 0;
    for (std::size_t i = 0; i < transfers_.size(); ++i) {
        if (i < done.size() && done[i]) {
            ::close(transfers_[i].fd);
            continue;
        }
        transfers_[w++] = std::move(transfers_[i]);
    }
    transfers_.resize(w);
}

void Client::onDataOffer(void* data, wl_proxy*, wl_proxy* offer) {
    auto* self = static_cast<Client*>(data);
    if (!offer) return;
    static const OfferListener offerListener = {&Client::onOffer};
    wl_proxy_add_listener(offer, reinterpret_cast<void (**)(void)>(const_cast<OfferListener*>(&offerListener)), self);
    self->pendingOffers_[offer];
}

void Client::onOffer(void* data, wl_proxy* offer, const char* mime) {
    auto* self = static_cast<Client*>(data);
    auto it = self->pendingOffers_.find(offer);
    if (it != self->pendingOffers_.end() && mime) it->second.emplace_back(mime);
}

void Client::onSelection(void* data, wl_proxy*, wl_proxy* offer) {
    auto* self = static_cast<Client*>(data);
    if (self->offer_ && self->offer_ != offer) destroyProxy(self->offer_, EXT_DATA_CONTROL_OFFER_V1_DESTROY);
    self->offer_ = offer;
    self->offerMimes_.clear();
    if (offer) {
        auto it = self->pendingOffers_.find(offer);
        if (it != self->pendingOffers_.end()) {
            self->offerMimes_ = std::move(it->second);
            self->pendingOffers_.erase(it);
        }
    }
    changeCount.fetch_add(1);
    self->cv_.notify_all();
}

void Client::onPrimarySelection(void* data, wl_proxy*, wl_proxy* offer) {
    // The primary selection is not watched: its offers are let go at once.
    auto* self = static_cast<Client*>(data);
    if (!offer) return;
    self->pendingOffers_.erase(offer);
    destroyProxy(offer, EXT_DATA_CONTROL_OFFER_V1_DESTROY);
}

void Client::onFinished(void* data, wl_proxy*) {
    // The seat is gone: the device is inert, and a new connection finds the next seat.
    static_cast<Client*>(data)->markDead();
}

void Client::onSend(void* data, wl_proxy* source, const char* mime, std::int32_t fd) {
    auto* self = static_cast<Client*>(data);
    auto it = self->sources_.find(source);
    std::shared_ptr<const std::string> held;
    if (it != self->sources_.end() && mime)
        for (const auto& item : it->second.items)
            if (item.first == mime) held = item.second;
    // Nothing to write (or nothing offered under this type): closing ends the read.
    if (!held || held->empty()) {
        ::close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    self->transfers_.push_back({fd, held, 0, std::chrono::steady_clock::now()});
}

void Client::onCancelled(void* data, wl_proxy* source) {
    auto* self = static_cast<Client*>(data);
    self->sources_.erase(source);
    if (self->current_ == source) self->current_ = nullptr;
    destroyProxy(source, EXT_DATA_CONTROL_SOURCE_V1_DESTROY);
    self->cv_.notify_all();
}

void Client::onSyncDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<Client*>(data);
    wl_callback_destroy(callback);
    ++self->syncsDone_;
    self->cv_.notify_all();
}

void Client::waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout,
                           const std::function<bool()>& interrupted) {
    std::unique_lock l(m_);
    cv_.wait_for(l, timeout, [&] { return dead_ || changeCount.load() != seen || interrupted(); });
}

void Client::wakeWaiters() {
    std::lock_guard l(m_);
    cv_.notify_all();
}

std::optional<std::vector<std::string>> Client::mimeTypes(Status* status) {
    std::lock_guard l(m_);
    if (dead_) {
        *status = Status::Error;
        return std::nullopt;
    }
    *status = offer_ ? Status::Ok : Status::NoSelection;
    if (!offer_) return std::nullopt;
    return offerMimes_;
}

Status Client::receive(const std::string& mime, std::string& out, int wakeFd) {
    out.clear();
    // The calling thread's bound on its whole read, when tighter.
    const ReadWait wait(std::chrono::steady_clock::now() + READ_BOUND, wakeFd);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Status::Error;
    {
        std::lock_guard l(m_);
        Status refused = dead_ ? Status::Error : !offer_ ? Status::NoSelection : Status::Ok;
        if (refused == Status::Ok && std::find(offerMimes_.begin(), offerMimes_.end(), mime) == offerMimes_.end())
            refused = Status::Refused;
        if (refused != Status::Ok) {
            ::close(fds[0]);
            ::close(fds[1]);
            return refused;
        }
        // The library duplicates the descriptor into the message.
        wl_proxy_marshal_flags(offer_, EXT_DATA_CONTROL_OFFER_V1_RECEIVE, nullptr, versionOf(offer_), 0, mime.c_str(),
                               fds[1]);
    }
    ::close(fds[1]);
    // The dispatch thread flushes what this one could not.
    if (wl_display_flush(display_) < 0) kick();
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    Status status = Status::Ok;
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) {
            if (out.size() + static_cast<std::size_t>(n) > READ_MAX) {
                status = Status::Error;
                break;
            }
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) break; // the source closed its end: all there is
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            status = Status::Error;
            break;
        }
        if (wait.givenUp()) {
            status = Status::Timeout;
            break;
        }
        wait.wait(fds[0]);
    }
    ::close(fds[0]);
    if (status != Status::Ok) out.clear();
    return status;
}

bool Client::publish(Content content) {
    std::unique_lock l(m_);
    if (dead_) return false;
    wl_proxy* source = nullptr;
    if (!content.items.empty()) {
        const wl_interface* sourceInterface = ext_ ? &ext_data_control_source_v1_interface
                                                   : &zwlr_data_control_source_v1_interface;
        source = wl_proxy_marshal_flags(manager_, EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE, sourceInterface,
                                        versionOf(manager_), 0, nullptr);
        if (!source) return false;
        static const SourceListener sourceListener = {&Client::onSend, &Client::onCancelled};
        wl_proxy_add_listener(source, reinterpret_cast<void (**)(void)>(const_cast<SourceListener*>(&sourceListener)),
                              this);
        for (const auto& item : content.items)
            wl_proxy_marshal_flags(source, EXT_DATA_CONTROL_SOURCE_V1_OFFER, nullptr, versionOf(source), 0,
                                   item.first.c_str());
        sources_[source] = std::move(content);
    }
    wl_proxy_marshal_flags(device_, EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION, nullptr, versionOf(device_), 0, source);
    current_ = source;
    // Once the compositor answers a sync sent after the request, it has handled it and
    // sent the new selection (or the source's cancellation) before the answer.
    wl_callback* sync = wl_display_sync(display_);
    static const wl_callback_listener syncListener = {&Client::onSyncDone};
    wl_callback_add_listener(sync, &syncListener, this);
    std::uint64_t mine = ++syncsSent_;
    if (wl_display_flush(display_) < 0) kick();
    kick();
    bool answered = cv_.wait_for(l, PUBLISH_WAIT, [&] { return dead_ || syncsDone_ >= mine; });
    if (!answered || dead_) return false;
    return !source || sources_.count(source) > 0;
}

bool Client::ownsSelection() {
    std::lock_guard l(m_);
    return !dead_ && current_ != nullptr;
}

void Client::waitUntilLost() {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return dead_ || !current_; });
}

} // namespace quenlor::clipboard::wayland
