#pragma once
// The process's connection to a Wayland compositor through the data-control protocol
// (ext-data-control-v1, else wlr-data-control-unstable-v1), which lets a client that has
// no focus watch and set the clipboard selection. One thread of its own dispatches the
// compositor's events: it keeps the current selection's offer and MIME types, counts
// selection changes and writes what the program offers to the clients that ask for it,
// so that the program's copies are readable while any other thread is busy. Reads run on
// the calling thread through a pipe.
#include "clipboard/selection/selectionbackend.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct pollfd;
struct wl_callback;
struct wl_display;
struct wl_proxy;
struct wl_registry;

namespace quenlor::clipboard::wayland {

// A read that passes this size fails (a source that writes for ever must not fill memory).
inline constexpr std::size_t READ_MAX = 256u * 1024 * 1024;

using Status = ReadStatus;

// What the program offers: MIME types in offer order with their bytes.
using Content = clipboard::Content;

class Client {
public:
    // The process's client, connected on first use; nullptr when WAYLAND_DISPLAY is unset
    // or names no compositor that offers data-control with a seat. After a failure or a
    // lost connection it tries again at most once a second.
    static std::shared_ptr<Client> instance();
    // The client if one is connected now (never connects).
    static std::shared_ptr<Client> existing();
    // Connects once to find out whether WAYLAND_DISPLAY names a compositor that offers
    // data-control; the answer of the first call is kept.
    static bool available();
    // Whether the last attempt to connect found a compositor that answered (with or
    // without data-control).
    static bool compositorAnswered();
    ~Client();

    // "ext-data-control-v1" or "wlr-data-control-unstable-v1".
    const char* protocolName() const { return ext_ ? "ext-data-control-v1" : "wlr-data-control-unstable-v1"; }
    bool alive();
    // Counts selection changes; process-wide, so it also moves when a connection is lost
    // or made again. Never waits.
    static std::uint64_t changes();
    // Waits until changes() moves past seen, the timeout passes, the connection is lost or
    // interrupted() (checked under the client's lock after each wake-up) is true.
    void waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout, const std::function<bool()>& interrupted);
    // Wakes every waitForChange so that it checks its interruption again.
    void wakeWaiters();

    // The current selection's MIME types in offer order; nullopt when there is none (or the
    // connection is lost: then *status is Error).
    std::optional<std::vector<std::string>> mimeTypes(Status* status);
    // Reads the current selection as one MIME type. It ends within READ_BOUND however the
    // source behaves (never writes, writes for ever), sooner at the calling thread's
    // ReadBound, and fails past READ_MAX; wakeFd (when not -1) wakes the wait so that it
    // finds an abandoned bound at once.
    Status receive(const std::string& mime, std::string& out, int wakeFd = -1);
    // Sets the selection to this content (an empty one unsets the selection) and waits
    // until the compositor has handled it; false when the connection is lost or another
    // client replaced the selection at once.
    bool publish(Content content);
    // Blocks while a selection set by this client is current (or until the connection
    // ends).
    void waitUntilLost();
    // A selection set by this client is current.
    bool ownsSelection();

private:
    Client() = default;
    bool connect();
    void loop();
    void markDead();
    void kick();
    void serveSends(std::vector<::pollfd>& fds, std::size_t first);

    // Event handlers (the dispatch thread, with m_ held).
    static void onDataOffer(void* data, wl_proxy* device, wl_proxy* offer);
    static void onSelection(void* data, wl_proxy* device, wl_proxy* offer);
    static void onFinished(void* data, wl_proxy* device);
    static void onPrimarySelection(void* data, wl_proxy* device, wl_proxy* offer);
    static void onOffer(void* data, wl_proxy* offer, const char* mime);
    static void onSend(void* data, wl_proxy* source, const char* mime, std::int32_t fd);
    static void onCancelled(void* data, wl_proxy* source);
    static void onSyncDone(void* data, ::wl_callback* callback, std::uint32_t serial);
    static void onGlobal(void* data, ::wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void onGlobalRemove(void* data, ::wl_registry* registry, std::uint32_t name);

    struct Transfer {
        int fd = -1;
        std::shared_ptr<const std::string> data;
        std::size_t offset = 0;
        std::chrono::steady_clock::time_point touched;
    };

    wl_display* display_ = nullptr;
    ::wl_registry* registry_ = nullptr;
    wl_proxy* seat_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* device_ = nullptr;
    std::uint32_t seatName_ = 0, extName_ = 0, wlrName_ = 0; // registry names
    bool ext_ = false;
    WakePipe wake_; // wakes the dispatch thread
    std::thread thread_;

    std::mutex m_;
    std::condition_variable cv_;
    bool dead_ = false;
    bool quit_ = false;
    // Offers announced but not yet made the selection, with their MIME types.
    std::map<wl_proxy*, std::vector<std::string>> pendingOffers_;
    wl_proxy* offer_ = nullptr; // the current selection's offer
    std::vector<std::string> offerMimes_;
    // This client's sources that the compositor has not cancelled yet.
    std::map<wl_proxy*, Content> sources_;
    wl_proxy* current_ = nullptr; // the source last set as the selection
    std::uint64_t syncsSent_ = 0, syncsDone_ = 0;
    std::vector<Transfer> transfers_; // dispatch thread only
};

} // namespace quenlor::clipboard::wayland
