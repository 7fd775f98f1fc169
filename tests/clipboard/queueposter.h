#pragma once
// A poster that queues capture requests; the test thread dispatches them as the GUI
// thread would.
#include "clipboard/listener.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quenlor::test {

class QueuePoster : public clipboard::Poster {
public:
    void post(std::shared_ptr<clipboard::Request> r) override {
        {
            std::lock_guard l(m);
            queue.push_back(std::move(r));
        }
        cv.notify_all();
    }
    std::shared_ptr<clipboard::Request> take(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        std::unique_lock l(m);
        if (!cv.wait_for(l, wait, [&] { return !queue.empty(); })) return nullptr;
        auto r = queue.front();
        queue.pop_front();
        return r;
    }
    std::size_t size() {
        std::lock_guard l(m);
        return queue.size();
    }
    // Dispatches the next request as the GUI thread does; the text, or nullopt when
    // nothing came or it was dropped.
    std::optional<std::u32string> dispatchNext(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
        auto r = take(wait);
        if (!r || !r->begin()) return std::nullopt;
        std::u32string text = r->text();
        r->finish();
        return text;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::shared_ptr<clipboard::Request>> queue;
};

} // namespace quenlor::test
