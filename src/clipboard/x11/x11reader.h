#pragma once
// The reading side of the X11 clipboard: one xcb connection per thread, with a hidden
// window that receives the converted selection and the XFixes owner-change events.
#include "clipboard/selection/selectionbackend.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlor::clipboard::x11 {

// Every wait for another client is bounded by this, and the whole read by the calling
// thread's ReadBound (backend.h).
inline constexpr std::chrono::milliseconds WAIT{500};
// Names are looked up for this many of an owner's TARGETS at most (the formats listed);
// the text and HTML targets are sought in the whole list.
inline constexpr std::size_t MAX_TARGETS = 1000;

// NoSelection: CLIPBOARD has no owner; Timeout: no answer in time, or the read was
// abandoned (its ReadBound ran out or a stop came).
using Status = ReadStatus;

// Connects to the display and makes the hidden input-only window (property-change events)
// that receives converted selections; the window, or 0 when either step fails (c may
// then hold a connection in error, which the caller still disconnects).
xcb_window_t connectWithHiddenWindow(xcb_connection_t*& c);

// Interns an atom through the cache of its connection (XCB_ATOM_NONE on failure, which is
// not kept).
xcb_atom_t internAtom(xcb_connection_t* c, std::map<std::string, xcb_atom_t>& cache, const std::string& name);

class Reader {
public:
    // The calling thread's reader (connected on first use); nullptr when the display
    // cannot be reached. The connection closes when the thread ends, or after a read
    // that got no answer in time (a late answer must not be taken for the next one).
    static Reader* forThisThread();
    ~Reader();

    xcb_connection_t* connection() const { return c_; }
    xcb_atom_t atom(const std::string& name);
    std::string atomName(xcb_atom_t atom);
    // Names of many atoms in one round of requests (remembered for the connection).
    std::vector<std::string> atomNames(const std::vector<xcb_atom_t>& atoms);
    xcb_window_t owner(xcb_atom_t selection);
    // The process id of the client that made the window (X-Resource, local clients only);
    // nullopt where the server cannot tell.
    std::optional<std::uint32_t> clientPid(xcb_window_t window);
    bool hasClientIds();
    // Waits inside reads also end when this descriptor becomes readable and the
    // thread's ReadBound is abandoned (-1: none).
    void setWakeFd(int fd) { wakeFd_ = fd; }
    // Converts the selection to the target and reads the result (INCR included).
    Status convert(xcb_atom_t selection, xcb_atom_t target, std::string& out, xcb_atom_t* type = nullptr);
    // The owner's TARGETS, in its order (all of them).
    Status targets(xcb_atom_t selection, std::vector<xcb_atom_t>& out);
    // Counts CLIPBOARD owner changes reported by XFixes (without XFixes: moves on every
    // call), over every connection this thread has had. Never waits.
    std::uint64_t changes();
    bool hasChangeEvents() const { return xfixes_; }
    // Waits until changes() moves past seen, the timeout passes or wakeFd is readable.
    void waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout, int wakeFd);

private:
    Reader() = default;
    bool init();
    // The next event before the deadline (and the ReadBound's); nullptr on timeout,
    // abandonment or a broken connection, after which the connection is given up.
    xcb_generic_event_t* waitEvent(std::chrono::steady_clock::time_point deadline);
    void note(xcb_generic_event_t* ev); // counts owner changes
    bool readProperty(xcb_atom_t property, std::string& out, xcb_atom_t* type);
    Status readIncr(xcb_atom_t property, std::string& out);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
    std::map<xcb_atom_t, std::string> names_;
    bool xfixes_ = false;
    std::uint8_t xfixesEvent_ = 0;
    std::uint64_t changes_ = 0;
    int wakeFd_ = -1;
    bool stale_ = false; // a request went unanswered: reconnect before the next read
};

} // namespace quenlor::clipboard::x11
