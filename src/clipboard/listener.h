#pragma once
// The clipboard listener: a background thread that polls the clipboard and posts each
// changed text to the GUI thread, waiting until it was dispatched.
#include "clipboard/backend.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace quenlor::clipboard {

// One capture request. On the GUI thread: if (r->begin()) { dispatch(r->text()); r->finish(); }
// begin() is false when the listener that posted it has been stopped (the request is
// dropped); finish() releases the waiting listener.
class Request {
public:
    virtual ~Request() = default;
    virtual const std::u32string& text() const = 0;
    virtual bool begin() = 0;
    virtual void finish() = 0;
};

// Hands a capture request to the GUI thread; must not block.
class Poster {
public:
    virtual ~Poster() = default;
    virtual void post(std::shared_ptr<Request> request) = 0;
};

// The listener. start() reads the clipboard once as the previous text (what is there
// when listening starts is not captured), then every interval: when the content may
// have changed (the backend's sequence number moved, the format flag changed, or the
// previous read failed) it reads the text; a text that differs from the previous one
// is posted and waited for until dispatched or stopped. Content marked secret counts
// as no change. Where the backend reports changes as events (X11), the thread sleeps
// between changes instead of waking every interval. A listener may be started again
// after a stop.
class captureClipboard {
public:
    // backend is used only by the listener thread while it runs; formatFlag is the
    // atomic copy of "支持格式文本" written by the GUI thread. Both must outlive the
    // listener.
    captureClipboard(Backend& backend, Poster& poster, const std::atomic<bool>& formatFlag,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(200));
    ~captureClipboard(); // stops
    void start();
    // Clears the run flag, wakes the thread and joins it; an undispatched request of this
    // listener is dropped (its delivery becomes a no-op). Waits at most for one read in
    // progress; never waits on the GUI thread, so it may be called from a dispatch.
    void stop();
    bool running() const;
    // Call after changing formatFlag: a listener idle on change events re-reads at once
    // (without the call it notices within ten poll intervals).
    void formatChanged();
    struct State;

private:
    std::shared_ptr<State> s_;
};

} // namespace quenlor::clipboard
