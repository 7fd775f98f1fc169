#include "clipboard/listener.h"

#include "clipboard/access.h"

#include <condition_variable>
#include <thread>
#include <utility>

namespace quenlor::clipboard {

bool CaptureQueue::push(Capture capture) {
    std::lock_guard l(m_);
    ++received_;
    const std::size_t size = capture.text.size() * sizeof(char32_t);
    const bool text = capture.kind == Capture::Text;
    if (text && !entries_.empty() && (entries_.size() >= limits_.entries || bytes_ + size > limits_.bytes)) {
        ++dropped_;
    } else {
        bytes_ += size;
        entries_.push_back(std::move(capture));
    }
    if (handedOver_) return false;
    handedOver_ = true;
    return true;
}

std::optional<Capture> CaptureQueue::take() {
    std::lock_guard l(m_);
    if (entries_.empty()) {
        handedOver_ = false;
        return std::nullopt;
    }
    Capture c = std::move(entries_.front());
    entries_.pop_front();
    bytes_ -= c.text.size() * sizeof(char32_t);
    return c;
}

std::size_t CaptureQueue::takeDropped() {
    std::lock_guard l(m_);
    return std::exchange(dropped_, 0);
}

void CaptureQueue::clear() {
    std::lock_guard l(m_);
    entries_.clear();
    bytes_ = 0;
}

std::size_t CaptureQueue::size() const {
    std::lock_guard l(m_);
    return entries_.size();
}

std::size_t CaptureQueue::received() const {
    std::lock_guard l(m_);
    return received_;
}

namespace {

// One run of the listener thread, from a start to its stop.
struct Run {
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> running{true};
    bool ended = false; // the thread left its loop (under m)
};

} // namespace

struct captureClipboard::State {
    std::shared_ptr<Backend> owned; // keeps the backend of a thread left running alive
    Backend& backend;
    Poster& poster;
    const std::atomic<bool>& formatFlag;
    std::chrono::milliseconds interval;
    std::shared_ptr<CaptureQueue> queue;
    ListenerObserver observer;
    std::mutex controlMutex; // serialises start and stop
    std::shared_ptr<Run> run;
    std::thread thread;
    State(std::shared_ptr<Backend> o, Backend& b, Poster& p, const std::atomic<bool>& f, std::chrono::milliseconds i,
          std::shared_ptr<CaptureQueue> q)
        : owned(std::move(o)), backend(b), poster(p), formatFlag(f), interval(i),
          queue(q ? std::move(q) : std::make_shared<CaptureQueue>()) {}
    void loop(const std::shared_ptr<Run>& run);
};

void captureClipboard::State::loop(const std::shared_ptr<Run>& r) {
    // The format flag and the poster belong to the GUI side: they are touched only
    // under the run's lock while it runs, so that once stop() has cleared the flag a
    // thread still busy in a read never reaches them.
    auto readFormat = [&](bool& format) {
        std::lock_guard l(r->m);
        if (!r->running) return false;
        format = formatFlag.load();
        return true;
    };
    auto tell = [&](ListenerEvent::Kind kind, const ReadResult& result = {}, bool queued = false) {
        if (observer) observer(ListenerEvent{kind, result, queued});
    };
    auto pause = [&](std::chrono::milliseconds d) {
        std::unique_lock l(r->m);
        r->cv.wait_for(l, d, [&] { return !r->running.load(); });
    };
    // A whole read, bounded in time and given up at once by a stop. What it read is
    // ignored (secret) or taken as the previous text without dispatch (own) as the
    // backend says.
    struct Outcome {
        ReadResult result;
        bool secret = false;
        bool own = false;
    };
    auto read = [&](bool format) {
        Outcome o{readClipboardText(backend, format, &r->running)};
        o.secret = o.result.ok && backend.isSecret();
        o.own = o.result.ok && !o.secret && backend.ownedByThisProcess();
        return o;
    };
    // Hands a capture to the GUI side, unless stopped meanwhile. A lost connection ends
    // the run (running() is false once the GUI side can take it).
    auto hand = [&](Capture::Kind kind) {
        std::lock_guard l(r->m);
        if (!r->running) return false;
        if (kind == Capture::ConnectionLost) r->running = false;
        if (queue->push(Capture{kind, {}, false})) poster.post(queue);
        return true;
    };

    // The sequence number is taken before each read: a change during the read moves it
    // again, so the loop reads once more.
    std::uint64_t lastSeq = backend.sequenceNumber();
    // Backends that report changes sleep in waitForChange and read at once; the others
    // (their sequence number may move on every call) are looked at every interval.
    const bool events = backend.waitForChange(lastSeq, std::chrono::milliseconds(0));
    bool lastFormat = false;
    bool lastOk = false;
    bool failureTold = false; // ReadFailed was queued for the failures since the last good read
    std::u32string previous;
    if (readFormat(lastFormat)) {
        ReadResult first = read(lastFormat).result;
        tell(ListenerEvent::FirstRead, first);
        previous = std::move(first.text);
        lastOk = first.ok;
        if (first.lost) hand(Capture::ConnectionLost);
    }

    while (r->running) {
        std::uint64_t seq = backend.sequenceNumber();
        bool format = false;
        if (!readFormat(format)) break;
        if (seq != lastSeq || format != lastFormat || !lastOk) {
            // After a flip of the format flag the clipboard is read in the new form: not a
            // copy unless the backend also reported a change.
            const bool flipOnly = format != lastFormat && !(events && seq != lastSeq);
            Outcome now = read(format);
            if (!r->running) break;
            lastSeq = seq;
            lastFormat = format;
            lastOk = now.result.ok;
            if (!now.result.ok) {
                const bool lost = now.result.lost;
                const bool tellFailure = lost || (!now.result.stopped && !failureTold);
                tell(ListenerEvent::Read, now.result, tellFailure);
                if (tellFailure && !hand(lost ? Capture::ConnectionLost : Capture::ReadFailed)) break;
                if (lost) break;
                failureTold = true;
                // The owner may answer after the interval.
                pause(interval);
                continue;
            }
            failureTold = false;
            const bool dispatch = !now.secret && !now.own && !flipOnly && now.result.text != previous;
            tell(ListenerEvent::Read, now.result, dispatch);
            if (!now.secret) {
                std::lock_guard l(r->m);
                if (!r->running) break;
                previous = now.result.text;
                if (dispatch && queue->push(Capture{Capture::Text, std::move(now.result.text), now.result.html}))
                    poster.post(queue);
            }
            if (!events) pause(interval);
            continue;
        }
        tell(ListenerEvent::Idle);
        // Nothing new: sleep until the clipboard changes (a stop or a flip of the format
        // flag wakes the wait), or look again after the interval where the backend
        // cannot tell.
        if (!backend.waitForChange(lastSeq, 10 * interval)) pause(interval);
    }
    std::lock_guard l(r->m);
    r->ended = true;
    r->cv.notify_all();
}

captureClipboard::captureClipboard(Backend& backend, Poster& poster, const std::atomic<bool>& formatFlag,
                                   std::chrono::milliseconds interval, std::shared_ptr<CaptureQueue> queue)
    : s_(std::make_shared<State>(nullptr, backend, poster, formatFlag, interval, std::move(queue))) {}

captureClipboard::captureClipboard(std::shared_ptr<Backend> backend, Poster& poster,
                                   const std::atomic<bool>& formatFlag, std::chrono::milliseconds interval,
                                   std::shared_ptr<CaptureQueue> queue)
    : s_(std::make_shared<State>(backend, *backend, poster, formatFlag, interval, std::move(queue))) {}

captureClipboard::~captureClipboard() { stop(false); }

void captureClipboard::start() {
    std::lock_guard c(s_->controlMutex);
    if (s_->run && s_->run->running) return;
    if (s_->thread.joinable()) s_->thread.join();
    s_->run = std::make_shared<Run>();
    s_->thread = std::thread([state = s_, run = s_->run] { state->loop(run); });
}

void captureClipboard::stop(bool dropQueued) {
    std::lock_guard c(s_->controlMutex);
    if (s_->run) {
        std::shared_ptr<Run> run = s_->run;
        {
            std::lock_guard l(run->m);
            run->running = false;
        }
        run->cv.notify_all();
        s_->backend.interruptChangeWait();
        if (s_->thread.joinable()) {
            bool ended = true;
            if (s_->thread.get_id() != std::this_thread::get_id() && s_->owned) {
                // A read the backend cannot cut short is not waited for beyond STOP_WAIT:
                // the thread keeps the backend alive and ends when the read returns.
                std::unique_lock l(run->m);
                ended = run->cv.wait_for(l, STOP_WAIT, [&] { return run->ended; });
            }
            // A poster that stops the listener from the listener thread itself must not
            // join its own thread.
            if (!ended || s_->thread.get_id() == std::this_thread::get_id())
                s_->thread.detach();
            else
                s_->thread.join();
        }
    }
    if (dropQueued) s_->queue->clear();
}

void captureClipboard::formatChanged() { s_->backend.interruptChangeWait(); }

bool captureClipboard::running() const {
    std::lock_guard c(s_->controlMutex);
    auto run = s_->run;
    return run && run->running;
}

const std::shared_ptr<CaptureQueue>& captureClipboard::queue() const { return s_->queue; }

void captureClipboard::setObserver(ListenerObserver observer) {
    std::lock_guard c(s_->controlMutex);
    s_->observer = std::move(observer);
}

} // namespace quenlor::clipboard
