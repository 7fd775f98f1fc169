#pragma once
// The platform clipboard, with the operations and error codes of the Windows clipboard.
// Backends, each in a folder of its own with its factory: win32/ (the real API),
// wayland/ (data-control), x11/ (xcb), both over selection/ (what they share), and
// memory/ (in process, for tests). The build picks one factory (CMakeLists.txt).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlor::clipboard {

inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_CLIPBOARD_NOT_OPEN = 1418;
// A read that got no answer in time (X11: the owner did not reply).
inline constexpr std::uint32_t ERROR_TIMEOUT = 1460;
inline constexpr std::uint32_t CF_UNICODETEXT = 13;

// The longest one whole read of the clipboard may take (formatted or plain, retries
// included), whatever the program that owns the clipboard does.
inline constexpr std::chrono::milliseconds READ_BOUND{1000};

// Bounds the clipboard reads of the calling thread while it lives: waits for another
// program end at the deadline, or as soon as *keepGoing turns false (a stop; the
// backend's interruptChangeWait() wakes such waits). Nested bounds: the tightest wins.
class ReadBound {
public:
    explicit ReadBound(std::chrono::milliseconds total, const std::atomic<bool>* keepGoing = nullptr);
    ~ReadBound();
    ReadBound(const ReadBound&) = delete;
    ReadBound& operator=(const ReadBound&) = delete;
    // The end of the calling thread's bound (time_point::max() without one).
    static std::chrono::steady_clock::time_point deadline();
    // True once the deadline has passed or a keepGoing flag turned false: the read is
    // given up and counts as failed.
    static bool abandoned();
    // Whether abandoned() found a keepGoing flag turned false before it found the deadline
    // passed (the read was cut short by a stop, not by a slow owner).
    bool stopped() const { return why_ == Why::Stopped; }

private:
    enum class Why { No, Deadline, Stopped };
    std::chrono::steady_clock::time_point deadline_;
    const std::atomic<bool>* keepGoing_;
    ReadBound* outer_;
    Why why_ = Why::No; // the first reason abandoned() found
};

// One backend may be used from several threads; each thread opens and closes for
// itself (lastError() and the open state are per thread, as on Windows).
//
// The ten operations of the Windows clipboard (every backend has them):
//   open(), close()     open/close without an owner window; false with lastError() set
//                       on failure. Closing a clipboard that is not open fails with
//                       ERROR_CLIPBOARD_NOT_OPEN.
//   lastError()         the error of the calling thread's last operation.
//   getUnicodeText()    the Unicode text format; nullopt when there is none (lastError()
//                       0) or on an error (lastError() set).
//   formats()           the available formats in the clipboard's order.
//   registerFormat()    registers a format name ("HTML Format") and gives its number (0
//                       on failure).
//   getData(), setData()  a format's raw bytes (nullopt as for getUnicodeText).
//   empty(), setUnicodeText()  what a write does.
// A backend class declares them with QUENLOR_CLIPBOARD_OPERATIONS. The listener's hooks
// after them follow; all but sequenceNumber() have defaults, overridden where the
// platform has them.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool open() = 0;
    virtual bool close() = 0;
    virtual std::uint32_t lastError() const = 0;
    virtual std::optional<std::u32string> getUnicodeText() = 0;
    virtual std::vector<std::uint32_t> formats() = 0;
    virtual std::uint32_t registerFormat(const std::string& name) = 0;
    virtual std::optional<std::string> getData(std::uint32_t format) = 0;
    virtual bool setData(std::uint32_t format, const std::string& bytes) = 0;
    virtual bool empty() = 0;
    virtual bool setUnicodeText(const std::u32string& text) = 0;

    // A counter that moves whenever the content may have changed (change gating). Cheap:
    // it never waits and needs no open clipboard.
    virtual std::uint64_t sequenceNumber() = 0;
    // Change events, so that listening costs nothing while nothing changes: blocks until
    // sequenceNumber() differs from seen, the timeout passes or interruptChangeWait() is
    // called (from any thread). Backends without change events return false at once and
    // the listener polls.
    virtual bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) { return false; }
    // Also ends a wait for another program inside a read, when the thread's ReadBound
    // is abandoned (a stop).
    virtual void interruptChangeWait() {}
    // True when the current content is marked secret by a password manager. Called
    // with the clipboard closed.
    virtual bool isSecret() { return false; }
    // True when the current content was put there by this process: one of its windows
    // (Qt's widgets included) or its own connections. False where the platform cannot
    // tell. Called with the clipboard closed.
    virtual bool ownedByThisProcess() { return false; }
    // True when ownedByThisProcess() sees every copy of this process, its Qt widgets'
    // included (X11 with X-Resource, Windows); false where they may reach the watched
    // clipboard by another way (Wayland: the window on XWayland or on Qt's own Wayland
    // connection), so that the window must recognise them itself.
    virtual bool namesEveryOwner() { return false; }
    // False once the platform's clipboard can no longer be reached from the calling thread
    // (the X server or the compositor went away); it may be reached again later.
    virtual bool connected() { return true; }
    // False for the in-process clipboard of tests (and of builds without a display).
    virtual bool isSystemClipboard() const { return false; }
    // What the backend connects to, for messages ("DISPLAY=:0"); empty where nothing is.
    virtual std::string connectionName() const { return {}; }
    // True when what the program writes is served by this process and vanishes with it
    // (X11); serveUntilReplaced() then blocks until another program takes the clipboard.
    virtual bool servesOwnContent() const { return false; }
    virtual void serveUntilReplaced() {}
};

// The ten operations above, as a backend class declares them.
#define QUENLOR_CLIPBOARD_OPERATIONS                                                                                   \
    bool open() override;                                                                                              \
    bool close() override;                                                                                             \
    std::uint32_t lastError() const override;                                                                          \
    std::optional<std::u32string> getUnicodeText() override;                                                           \
    std::vector<std::uint32_t> formats() override;                                                                     \
    std::uint32_t registerFormat(const std::string& name) override;                                                    \
    std::optional<std::string> getData(std::uint32_t format) override;                                                 \
    bool setData(std::uint32_t format, const std::string& bytes) override;                                             \
    bool empty() override;                                                                                             \
    bool setUnicodeText(const std::u32string& text) override

// The build's factory (one of the platform folders). Win32 on Windows. On Linux,
// Wayland when WAYLAND_DISPLAY names a compositor that offers data-control, else X11 when
// a display is set and reachable (XWayland included); memory otherwise.
std::unique_ptr<Backend> createBackend();

// What the session offers, as the factory finds it (each call looks again; a connection
// already made is reused).
struct Session {
    bool platformBuilt = false;  // the build has a platform clipboard at all
    bool windows = false;        // the Windows clipboard, always there
    bool waylandNamed = false;   // WAYLAND_DISPLAY is set
    bool waylandReached = false; // ...and a compositor answers there
    bool dataControl = false;    // ...which offers data-control (in a build that speaks it)
    bool x11Named = false;       // DISPLAY is set
    bool x11Reached = false;     // ...and the X server answers
};
// The factory's own look at the session.
Session probeSession();
// For the factories: the environment variable is set and not empty.
bool environmentNames(const char* variable);

// Why no system clipboard can be reached (createBackend() then gives the in-process one).
enum class NoSystemClipboard {
    None,                      // one can be reached
    NotBuilt,                  // the build has no platform clipboard
    NothingNamed,              // neither WAYLAND_DISPLAY nor DISPLAY is set
    WaylandWithoutDataControl, // the compositor offers no data-control, and no X display answers
    WaylandUnreachable,        // WAYLAND_DISPLAY names no compositor that answers (and no X display does)
    X11Unreachable,            // DISPLAY is set but the X server does not answer
};
NoSystemClipboard whyNoSystemClipboard(const Session& session);
// One line for diagnostics and the command line (English).
std::string describe(NoSystemClipboard why);

// What the program tells the user once at start about how it watches the clipboard.
enum class SessionNote {
    None,
    // A Wayland session whose compositor offers no data-control: the clipboard is watched
    // through XWayland, which on some desktops misses copies made in Wayland programs
    // while the program is in the background.
    WaylandWithoutDataControl,
};
SessionNote sessionNote(const Session& session);
SessionNote sessionNote(); // of probeSession()

} // namespace quenlor::clipboard
