#pragma once
// A poster for tests: the test thread plays the GUI thread and takes the listener's
// queued texts as the window's dispatch would.
#include "clipboard/listener.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quenlor::test {

class QueuePoster : public clipboard::Poster {
public:
    void post(std::shared_ptr<clipboard::CaptureQueue> q) override {
        {
            std::lock_guard l(m);
            handed = std::move(q);
            ++handOvers;
        }
        cv.notify_all();
    }
    // The next queued capture, as the GUI thread dispatches it; nullopt when nothing comes
    // within the wait (or the listener was stopped and its queue dropped).
    std::optional<clipboard::Capture> takeNext(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        auto until = std::chrono::steady_clock::now() + wait;
        std::unique_lock l(m);
        while (true) {
            if (handed) {
                // Under the lock: a push that finds the hand-over ended posts again, after this.
                if (auto c = handed->take()) return c;
                handed = nullptr;
            }
            if (!cv.wait_until(l, until, [&] { return handed != nullptr; })) return std::nullopt;
        }
    }
    // The text of the next capture; a failure reads "<read failed>" or "<connection lost>".
    std::optional<std::u32string> dispatchNext(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        std::optional<clipboard::Capture> c = takeNext(wait);
        if (!c) return std::nullopt;
        if (c->kind == clipboard::Capture::ReadFailed) return U"<read failed>";
        if (c->kind == clipboard::Capture::ConnectionLost) return U"<connection lost>";
        return c->text;
    }
    // Texts queued and not taken yet.
    std::size_t size() {
        std::lock_guard l(m);
        return handed ? handed->size() : 0;
    }
    int handOverCount() {
        std::lock_guard l(m);
        return handOvers;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    std::shared_ptr<clipboard::CaptureQueue> handed;
    int handOvers = 0;
};

} // namespace quenlor::test
