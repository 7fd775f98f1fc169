#pragma once
// The clipboard listener: a background thread that reads the clipboard as soon as the
// backend reports a change (or, where it cannot, every poll interval) and puts each
// changed text into a bounded queue that the GUI thread dispatches in order. Reading
// never waits for the GUI.
#include "clipboard/access.h"
#include "clipboard/backend.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quenlor::clipboard {

// What the listener hands to the GUI thread: a changed text, or the news that a read
// failed or that the clipboard can no longer be reached (the listener has then ended).
struct Capture {
    enum Kind {
        Text,
        ReadFailed,     // the owner did not answer, refused or is held by another program
        ConnectionLost, // the X server or the compositor went away; listening has ended
    };
    Kind kind = Text;
    std::u32string text;
    // The text is the fragment of the clipboard's HTML entry (ReadResult::html).
    bool html = false;
};

// The captures read by the listener and not yet dispatched, oldest first. The listener
// thread pushes, the GUI thread takes. Texts are bounded by a number of entries and by
// the memory of their text; a text that finds no room is dropped and counted (one text
// is always taken into an empty queue, however large). The news of a failure always
// finds room.
class CaptureQueue {
public:
    struct Limits {
        std::size_t entries = 1000;
        std::size_t bytes = std::size_t(64) << 20; // of UTF-32 text
    };
    CaptureQueue() = default;
    explicit CaptureQueue(Limits limits) : limits_(limits) {}

    // Listener side. True when the GUI thread must be handed the queue (it has no
    // hand-over outstanding); false when it already has one, or the text was dropped
    // while a hand-over is outstanding.
    bool push(Capture capture);
    bool push(std::u32string text, bool html = false) { return push(Capture{Capture::Text, std::move(text), html}); }
    // GUI side. The oldest capture; nullopt when the queue is empty, which also ends the
    // outstanding hand-over (the next push hands the queue over again).
    std::optional<Capture> take();
    // Texts dropped for want of room since the last call.
    std::size_t takeDropped();
    // Drops everything queued (stop).
    void clear();
    std::size_t size() const;
    // Captures offered by push() so far, queued or dropped.
    std::size_t received() const;

private:
    Limits limits_;
    mutable std::mutex m_;
    std::deque<Capture> entries_;
    std::size_t bytes_ = 0;
    std::size_t dropped_ = 0;
    std::size_t received_ = 0;
    bool handedOver_ = false;
};

// Hands a queue with new texts to the GUI thread; must not block. The GUI thread then
// takes and dispatches texts until take() gives nothing.
class Poster {
public:
    virtual ~Poster() = default;
    virtual void post(std::shared_ptr<CaptureQueue> queue) = 0;
};

// What the listener thread does, for tests that wait on it rather than on the clock.
struct ListenerEvent {
    enum Kind {
        FirstRead, // the read at the start, whose text becomes the previous text
        Read,      // a read after a possible change
        Idle,      // nothing to do: the thread waits for a change (or the interval)
    };
    Kind kind;
    ReadResult result;   // FirstRead, Read: what was read
    bool queued = false; // Read: the text went into the queue
};
using ListenerObserver = std::function<void(const ListenerEvent&)>;

// The listener. start() reads the clipboard once as the previous text (what is there
// when listening starts is not captured); then, whenever the content may have changed
// (the backend's sequence number moved, the format flag changed, or the last read
// failed), it reads the text, and a text that differs from the previous one goes into
// the queue. Where the backend reports changes (waitForChange) the thread sleeps until
// one comes; otherwise it looks every interval. Every read is bounded (READ_BOUND,
// access.h) and abandoned at once by a stop. Not queued, but taken as the previous text:
// content this process put on the clipboard (ownedByThisProcess: the program's own copies)
// and the unchanged clipboard read in the other form after a flip of the format flag (the
// new form applies from the next copy). Content marked secret counts as no change. A failed
// read queues ReadFailed once (until a read succeeds again) and is tried again after the
// interval; a read that finds the clipboard unreachable (connected() false) queues
// ConnectionLost and ends the thread. A listener may be started again after a stop.
class captureClipboard {
public:
    // backend is used only by the listener thread while it runs; formatFlag is the
    // atomic copy of "支持格式文本" written by the GUI thread. Both must outlive the
    // listener. queue: where the texts go (a new queue when null); several listeners
    // may fill one queue one after another.
    captureClipboard(Backend& backend, Poster& poster, const std::atomic<bool>& formatFlag,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(200),
                     std::shared_ptr<CaptureQueue> queue = nullptr);
    // The same, sharing ownership of the backend: a read the backend cannot interrupt
    // then never holds a stop (see stop()).
    captureClipboard(std::shared_ptr<Backend> backend, Poster& poster, const std::atomic<bool>& formatFlag,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(200),
                     std::shared_ptr<CaptureQueue> queue = nullptr);
    ~captureClipboard(); // stops
    void start();
    // Clears the run flag, wakes the thread (abandoning a read under way) and waits for
    // it to end; from then on the thread touches neither the queue, the poster nor the
    // format flag. With dropQueued, every text still queued is dropped. Never waits on
    // the GUI thread, so it may be called from a dispatch. With a shared backend a read
    // that does not end within STOP_WAIT is left to finish on its own (its answer is
    // dropped).
    void stop(bool dropQueued = true);
    bool running() const;
    // Call after changing formatFlag: a listener asleep on change events re-reads at once.
    void formatChanged();
    const std::shared_ptr<CaptureQueue>& queue() const;
    // Called on the listener thread at each of its steps (set before start()).
    void setObserver(ListenerObserver observer);

    static constexpr std::chrono::milliseconds STOP_WAIT{300};
    struct State;

private:
    std::shared_ptr<State> s_;
};

} // namespace quenlor::clipboard
