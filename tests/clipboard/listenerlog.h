#pragma once
// Records what a listener thread does (ListenerEvent), so that tests wait for its steps
// ("the first read is done", "it has read the copy") instead of for time.
#include "clipboard/listener.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace quenlor::test {

class ListenerLog {
public:
    // The observer to give the listener (the log must outlive it).
    clipboard::ListenerObserver observer() {
        return [this](const clipboard::ListenerEvent& e) {
            {
                std::lock_guard l(m_);
                events_.push_back(e);
            }
            cv_.notify_all();
        };
    }
    // Waits until the log holds n events of this kind in all; false after the limit (a
    // listener that stalled).
    bool waitFor(clipboard::ListenerEvent::Kind kind, std::size_t n = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock l(m_);
        return cv_.wait_for(l, limit, [&] { return countLocked(kind) >= n; });
    }
    // Waits until n read texts in all went into the queue.
    bool waitForQueued(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock l(m_);
        return cv_.wait_for(l, limit, [&] {
            std::size_t q = 0;
            for (const auto& e : events_) q += e.queued;
            return q >= n;
        });
    }
    std::size_t count(clipboard::ListenerEvent::Kind kind) {
        std::lock_guard l(m_);
        return countLocked(kind);
    }
    std::vector<clipboard::ListenerEvent> events() {
        std::lock_guard l(m_);
        return events_;
    }
    // The last event of this kind (a default event when there is none).
    clipboard::ListenerEvent last(clipboard::ListenerEvent::Kind kind) {
        std::lock_guard l(m_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if (it->kind == kind) return *it;
        return {kind, {}, false};
    }

private:
    std::size_t countLocked(clipboard::ListenerEvent::Kind kind) const {
        std::size_t n = 0;
        for (const auto& e : events_) n += e.kind == kind;
        return n;
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<clipboard::ListenerEvent> events_;
};

} // namespace quenlor::test
