#include "clipboard/listener.h"

#include "clipboard/access.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quenlor::clipboard {

namespace {

// One run of the listener thread, from a start to its stop. Requests keep it alive, so
// a request delivered after its stop finds the run stopped and is dropped.
struct Run {
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> running{true};
};

class RunRequest : public Request {
public:
    RunRequest(std::shared_ptr<Run> run, std::u32string text) : run_(std::move(run)), text_(std::move(text)) {}
    const std::u32string& text() const override { return text_; }
    bool begin() override {
        std::lock_guard l(run_->m);
        if (!run_->running || state_ != Posted) return false;
        state_ = Dispatching;
        return true;
    }
    void finish() override {
        {
            std::lock_guard l(run_->m);
            state_ = Done;
        }
        run_->cv.notify_all();
    }
    // Called with run_->m held.
    bool done() const { return state_ == Done; }

private:
    enum State { Posted, Dispatching, Done };
    std::shared_ptr<Run> run_;
    std::u32string text_;
    State state_ = Posted;
};

} // namespace

struct captureClipboard::State {
    Backend& backend;
    Poster& poster;
    const std::atomic<bool>& formatFlag;
    std::chrono::milliseconds interval;
    std::mutex controlMutex; // serialises start and stop
    std::shared_ptr<Run> run;
    std::thread thread;
    State(Backend& b, Poster& p, const std::atomic<bool>& f, std::chrono::milliseconds i)
        : backend(b), poster(p), formatFlag(f), interval(i) {}
    void loop(std::shared_ptr<Run> run);
};

void captureClipboard::State::loop(std::shared_ptr<Run> r) {
    std::uint64_t lastSeq = 0;
    bool lastFormat = false;
    bool lastOk = false;
    auto pause = [&] {
        {
            std::unique_lock l(r->m);
            r->cv.wait_for(l, interval, [&] { return !r->running.load(); });
        }
        // Nothing to re-read: sleep until the clipboard changes (or a stop, or a change
        // of the format flag wakes us), where the backend can tell.
        if (r->running && lastOk && formatFlag.load() == lastFormat) backend.waitForChange(lastSeq, 10 * interval);
    };
    // The sequence number is taken before each read: a change during the read moves it
    // again, so the next tick reads once more.
    lastSeq = backend.sequenceNumber();
    lastFormat = formatFlag.load();
    ReadResult first = readClipboardText(backend, lastFormat, &r->running);
    std::u32string previous = first.text;
    lastOk = first.ok;

    while (r->running) {
        std::uint64_t seq = backend.sequenceNumber();
        bool format = formatFlag.load();
        if (seq != lastSeq || format != lastFormat || !lastOk) {
            ReadResult now = readClipboardText(backend, format, &r->running);
            if (!r->running) break;
            lastSeq = seq;
            lastFormat = format;
            lastOk = now.ok;
            bool secret = now.ok && backend.isSecret();
            if (!secret && now.text != previous) {
                auto request = std::make_shared<RunRequest>(r, now.text);
                poster.post(request);
                std::unique_lock l(r->m);
                r->cv.wait(l, [&] { return !r->running.load() || request->done(); });
                if (!r->running) break;
                previous = std::move(now.text);
            }
        }
        pause();
    }
}

captureClipboard::captureClipboard(Backend& backend, Poster& poster, const std::atomic<bool>& formatFlag,
                                   std::chrono::milliseconds interval)
    : s_(std::make_shared<State>(backend, poster, formatFlag, interval)) {}

captureClipboard::~captureClipboard() { stop(); }

void captureClipboard::start() {
    std::lock_guard c(s_->controlMutex);
    if (s_->run && s_->run->running) return;
    if (s_->thread.joinable()) s_->thread.join();
    s_->run = std::make_shared<Run>();
    s_->thread = std::thread([state = s_, run = s_->run] { state->loop(run); });
}

void captureClipboard::stop() {
    std::lock_guard c(s_->controlMutex);
    if (!s_->run) return;
    {
        std::lock_guard l(s_->run->m);
        s_->run->running = false;
    }
    s_->run->cv.notify_all();
    s_->backend.interruptChangeWait();
    if (s_->thread.joinable()) {
        // A poster that stops the listener from the listener thread itself must not
        // join its own thread.
        if (s_->thread.get_id() == std::this_thread::get_id())
            s_->thread.detach();
        else
            s_->thread.join();
    }
}

void captureClipboard::formatChanged() { s_->backend.interruptChangeWait(); }

bool captureClipboard::running() const {
    std::lock_guard c(s_->controlMutex);
    auto run = s_->run;
    return run && run->running;
}

} // namespace quenlor::clipboard
