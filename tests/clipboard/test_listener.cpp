// The listener over the in-process backend. The test thread plays the GUI thread: it
// takes posted requests from a queue and dispatches them. Ticks are counted through the
// backend's sequence number, so the tests wait for ticks, not for time.
#include "queueposter.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipboard/memorybackend.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;

namespace {

class TickingBackend : public MemoryBackend {
public:
    std::uint64_t sequenceNumber() override {
        std::uint64_t value = MemoryBackend::sequenceNumber();
        {
            std::lock_guard l(m);
            ++ticks;
        }
        cv.notify_all();
        return value;
    }
    // Waits until n more ticks have taken the sequence number (each tick starts so; the
    // first is taken before the listener's first read).
    void waitTicks(int n) { waitUntilTick(tickCount() + n); }
    void waitUntilTick(int target) {
        std::unique_lock l(m);
        ASSERT_TRUE(cv.wait_for(l, 30s, [&] { return ticks >= target; })) << "listener stalled";
    }
    int tickCount() {
        std::lock_guard l(m);
        return ticks;
    }
    // A storm of error 5 on every read of a format's data.
    std::atomic<bool> storm{false};
    std::optional<std::string> getData(std::uint32_t format) override {
        if (storm) {
            {
                std::lock_guard l(m);
                ++stormReads;
            }
            cv.notify_all();
            return std::nullopt;
        }
        return MemoryBackend::getData(format);
    }
    void waitForStormReads(int n) {
        std::unique_lock l(m);
        ASSERT_TRUE(cv.wait_for(l, 30s, [&] { return stormReads >= n; })) << "no read into the storm";
    }
    std::uint32_t lastError() const override { return storm ? ERROR_ACCESS_DENIED : MemoryBackend::lastError(); }

private:
    std::mutex m;
    std::condition_variable cv;
    int ticks = 0;
    int stormReads = 0;
};

using quenlor::test::QueuePoster;

struct ListenerTest : ::testing::Test {
    TickingBackend backend;
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    captureClipboard listener{backend, poster, formatted, 2ms};
};

std::string entryFor(const std::string& fragment) {
    std::string doc = "<html><body><!--StartFragment-->" + fragment + "<!--EndFragment--></body></html>";
    std::size_t fs = doc.find(fragment);
    return HtmlClipboard::EncodeClipboardSource(doc, fs, fs + fragment.size(), fs, fs + fragment.size(), "about:blank");
}

} // namespace

TEST_F(ListenerTest, UnchangedClipboardIsNeitherDispatchedNorRead) {
    backend.putText(U"already there");
    listener.start();
    backend.waitTicks(3);
    int reads = backend.readCount();
    backend.waitTicks(20);
    EXPECT_EQ(0u, poster.size());
    EXPECT_EQ(reads, backend.readCount());
    listener.stop();
}

TEST_F(ListenerTest, ChangeDispatchedOnceAndSameTextAgainNotAtAll) {
    backend.putText(U"a");
    listener.start();
    backend.waitTicks(2);
    backend.putText(U"b\r\n");
    EXPECT_EQ(U"b\r\n", poster.dispatchNext());
    backend.waitTicks(10);
    EXPECT_EQ(0u, poster.size());
    int reads = backend.readCount();
    backend.putText(U"b\r\n"); // copied again: read, but no change
    backend.waitTicks(10);
    EXPECT_GT(backend.readCount(), reads);
    EXPECT_EQ(0u, poster.size());
    backend.putText(U"B\r\n");
    EXPECT_EQ(U"B\r\n", poster.dispatchNext());
    listener.stop();
}

TEST_F(ListenerTest, PictureThenText) {
    backend.putText(U"before");
    listener.start();
    backend.waitTicks(2);
    backend.putImage();
    EXPECT_EQ(U"", poster.dispatchNext());
    backend.putText(U"after");
    EXPECT_EQ(U"after", poster.dispatchNext());
    listener.stop();
}

TEST_F(ListenerTest, FormatFlagFlipReadsTheOtherForm) {
    backend.putHtml(entryFor("<b>f</b>"), U"f");
    listener.start();
    backend.waitTicks(2);
    formatted = true;
    EXPECT_EQ(U"<b>f</b>", poster.dispatchNext());
    formatted = false;
    EXPECT_EQ(U"f", poster.dispatchNext());
    listener.stop();
}

TEST_F(ListenerTest, FailedReadGivesEmptyTextAndIsReadAgain) {
    backend.putText(U"a");
    listener.start();
    backend.waitTicks(2);
    backend.failNextOpens(1);
    backend.putText(U"b");
    EXPECT_EQ(U"", poster.dispatchNext());
    EXPECT_EQ(U"b", poster.dispatchNext());
    listener.stop();
}

TEST_F(ListenerTest, SecretContentIsNoChange) {
    backend.putText(U"a");
    listener.start();
    backend.waitTicks(2);
    backend.putSecretText(U"hunter2");
    backend.waitTicks(10);
    EXPECT_EQ(0u, poster.size());
    backend.putText(U"c");
    EXPECT_EQ(U"c", poster.dispatchNext());
    listener.stop();
}

TEST_F(ListenerTest, StopDropsTheWaitingRequest) {
    listener.start();
    backend.waitTicks(2);
    backend.putText(U"x");
    auto r = poster.take();
    ASSERT_TRUE(r);
    listener.stop();
    EXPECT_FALSE(listener.running());
    EXPECT_FALSE(r->begin());
    r->finish(); // harmless after the stop
}

TEST_F(ListenerTest, StopFromInsideTheDispatch) {
    listener.start();
    backend.waitTicks(2);
    backend.putText(U"x");
    auto r = poster.take();
    ASSERT_TRUE(r && r->begin());
    listener.stop(); // the dispatch stops listening (as a clipboard write does)
    r->finish();
    listener.start(); // and starts again: the new run takes "x" as its previous text
    backend.waitTicks(10);
    EXPECT_EQ(0u, poster.size());
    backend.putText(U"y");
    EXPECT_EQ(U"y", poster.dispatchNext());
    listener.stop();
}

TEST_F(ListenerTest, StopDuringARetryStorm) {
    backend.putHtml(entryFor("<b>f</b>"), U"f");
    formatted = true;
    listener.start();
    backend.waitTicks(2);
    backend.storm = true;
    backend.putHtml(entryFor("<b>g</b>"), U"g");
    backend.waitForStormReads(3); // the listener retries
    listener.stop(); // returns: the storm's retries end on the stop
    EXPECT_FALSE(listener.running());
    while (auto r = poster.take(0ms)) EXPECT_FALSE(r->begin());
}

TEST_F(ListenerTest, ThousandStartStopCycles) {
    int delivered = 0;
    for (int i = 0; i < 1000; ++i) {
        listener.start();
        const std::u32string text = U"text " + std::u32string(1, static_cast<char32_t>(U'0' + i % 10));
        if (i % 10 == 0) { // now and then the change is dispatched before the stop
            backend.waitTicks(2);
            backend.putText(text + U"!");
            auto r = poster.take();
            ASSERT_TRUE(r) << "cycle " << i;
            if (r->begin()) {
                ++delivered;
                r->finish();
            }
        } else {
            backend.putText(text);
        }
        listener.stop();
        // Nothing posted by a stopped listener is delivered.
        while (auto r = poster.take(0ms)) EXPECT_FALSE(r->begin()) << "cycle " << i;
    }
    EXPECT_FALSE(listener.running());
    EXPECT_EQ(100, delivered);
}

TEST(ListenerLifetime, DestroyedWhileWaiting) {
    TickingBackend backend;
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    std::shared_ptr<Request> r;
    {
        captureClipboard listener(backend, poster, formatted, 1ms);
        listener.start();
        backend.waitTicks(2);
        backend.putText(U"z");
        r = poster.take();
    }
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->begin());
}
