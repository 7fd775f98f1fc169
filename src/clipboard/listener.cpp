#include "clipboard/listener.h"

#include "clipboard/access.h"

#include <condition_variable>
#include <thread>
#include <utility>

namespace quenlor::clipboard {

bool CaptureQueue::push(std::u32string text, bool html) {
    std::lock_guard l(m_);
    ++received_;
    const std::size_t size = text.size() * sizeof(char32_t);
    if (!texts_.empty() && (texts_.size() >= limits_.entries || bytes_ + size > limits_.bytes)) {
        ++dropped_;
    } else {
        bytes_ += size;
        texts_.push_back(std::move(text));
        html_.push_back(html);
    }
    if (handedOver_) return false;
    handedOver_ = true;
    return true;
}

std::optional<std::u32string> CaptureQueue::take(bool* html) {
    std::lock_guard l(m_);
    if (texts_.empty()) {
        handedOver_ = false;
        return std::nullopt;
    }
    std::u32string text = std::move(texts_.front());
    texts_.pop_front();
    if (html) *html = html_.front();
    html_.pop_front();
    bytes_ -= text.size() * sizeof(char32_t);
    return text;
}

std::size_t CaptureQueue::takeDropped() {
    std::lock_guard l(m_);
    return std::exchange(dropped_, 0);
}

void CaptureQueue::clear() {
    std::lock_guard l(m_);
    texts_.clear();
    html_.clear();
    bytes_ = 0;
}

std::size_t CaptureQueue::size() const {
    std::lock_guard l(m_);
    return texts_.size();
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
    // A whole read, bounded in time and given up at once by a stop.
    auto read = [&](bool format, bool& secret) {
        ReadBound bound(READ_BOUND, &r->running);
        ReadResult now = readClipboardText(backend, format, &r->running);
        secret = now.ok && backend.isSecret();
        return now;
    };

    // The sequence number is taken before each read: a change during the read moves it
    // again, so the loop reads once more.
    std::uint64_t lastSeq = backend.sequenceNumber();
    // Backends that report changes sleep in waitForChange and read at once; the others
    // (their sequence number may move on every call) are looked at every interval.
    const bool events = backend.waitForChange(lastSeq, std::chrono::milliseconds(0));
    bool lastFormat = false;
    bool lastOk = false;
    std::u32string previous;
    if (readFormat(lastFormat)) {
        bool secret = false;
        ReadResult first = read(lastFormat, secret);
        tell(ListenerEvent::FirstRead, first);
        previous = std::move(first.text);
        lastOk = first.ok;
    }

    while (r->running) {
        std::uint64_t seq = backend.sequenceNumber();
        bool format = false;
        if (!readFormat(format)) break;
        if (seq != lastSeq || format != lastFormat || !lastOk) {
            bool secret = false;
            ReadResult now = read(format, secret);
            if (!r->running) break;
            lastSeq = seq;
            lastFormat = format;
            lastOk = now.ok;
            const bool changed = !secret && now.text != previous;
            tell(ListenerEvent::Read, now, changed);
            if (changed) {
                std::lock_guard l(r->m);
                if (!r->running) break;
                previous = now.text;
                if (queue->push(std::move(now.text), now.html)) poster.post(queue);
            }
            // A failed read is tried again after the interval (the owner may answer then).
            if (!lastOk || !events) pause(interval);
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
