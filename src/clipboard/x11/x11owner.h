#pragma once
// The writing side of the X11 clipboard: a thread with its own connection that owns
// CLIPBOARD for the program and answers other clients' requests (TARGETS and the
// offered targets, INCR for large data), so that what the program wrote can be read
// while any of its threads is busy.
#include "clipboard/selection/selectionbackend.h"

#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quenlor::clipboard::x11 {

// What the program offers: target names in TARGETS order with their bytes.
using Content = clipboard::Content;

class SelectionOwner {
public:
    // The process's owner, started on first use; nullptr when the display cannot be
    // reached.
    static SelectionOwner* instance();
    // The owner if it was started, else nullptr (never connects).
    static SelectionOwner* existing();
    ~SelectionOwner();

    // Takes CLIPBOARD with this content; false when the server did not give it to us.
    bool publish(Content content);
    xcb_window_t window() const { return window_; }
    // The content while we own CLIPBOARD.
    std::optional<Content> current();
    // Blocks until another client takes CLIPBOARD or the connection ends.
    void waitUntilLost();

private:
    SelectionOwner() = default;
    bool init();
    void loop();
    void handle(xcb_generic_event_t* ev);
    void answer(const xcb_selection_request_event_t& req);
    bool serve(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target);
    void sendChunk(xcb_window_t requestor, xcb_atom_t property);
    void kick(char what);
    xcb_atom_t atom(const std::string& name);
    std::string atomName(xcb_atom_t a);

    struct Transfer {
        std::shared_ptr<const std::string> data;
        xcb_atom_t type = 0;
        std::size_t offset = 0;
        bool finished = false; // the closing empty chunk was written
        std::chrono::steady_clock::time_point touched;
    };

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0;
    int wakeFds_[2] = {-1, -1};
    std::size_t chunk_ = 256 * 1024;
    std::thread thread_;
    std::mutex atomsMutex_;
    std::map<std::string, xcb_atom_t> atoms_;
    std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_; // owner thread only

    std::mutex m_;
    std::condition_variable cv_;
    Content content_;
    bool owned_ = false;
    bool dead_ = false;
};

} // namespace quenlor::clipboard::x11
