// The listener over the in-process backend, with change events (as the system clipboards
// report them) and without (polling). The test thread plays the GUI thread: it takes the
// queued texts as the dispatch would. The listener's sleeps are counted through
// waitForChange(), which it calls every time it has nothing to do, so the tests wait for
// those, not for time.
#include "queueposter.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipboard/memory/memorybackend.h"
#include "listenerlog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;

namespace {

class TickingBackend : public MemoryBackend {
public:
    bool waitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) override {
        {
            std::lock_guard l(m);
            ++ticks;
        }
        cv.notify_all();
        return MemoryBackend::waitForChange(seen, timeout);
    }
    // Waits until the listener has gone idle n more times.
    void waitTicks(int n) {
        std::unique_lock l(m);
        int target = ticks + n;
        ASSERT_TRUE(cv.wait_for(l, 30s, [&] { return ticks >= target; })) << "listener stalled";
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

// Waits until the queue has been offered n texts in all (queued or dropped).
void waitReceived(const CaptureQueue& q, std::size_t n) {
    auto until = std::chrono::steady_clock::now() + 30s;
    while (q.received() < n) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the listener read " << q.received() << " of " << n;
        std::this_thread::yield();
    }
}

std::u32string numbered(int i) {
    std::string n = std::to_string(i);
    return U"复制 #" + std::u32string(n.begin(), n.end());
}

std::string entryFor(const std::string& fragment) {
    std::string doc = "<html><body><!--StartFragment-->" + fragment + "<!--EndFragment--></body></html>";
    std::size_t fs = doc.find(fragment);
    return HtmlClipboard::EncodeClipboardSource(doc, fs, fs + fragment.size(), fs, fs + fragment.size(), "about:blank");
}

} // namespace

// Parameter: the backend reports changes (true) or the listener has to poll (false).
struct ListenerTest : ::testing::TestWithParam<bool> {
    TickingBackend backend;
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    CaptureQueue::Limits limits;
    std::unique_ptr<captureClipboard> listener;
    void SetUp() override { backend.setChangeEvents(GetParam()); }
    captureClipboard& make(CaptureQueue::Limits l = {}) {
        listener = std::make_unique<captureClipboard>(backend, poster, formatted, 2ms,
                                                      std::make_shared<CaptureQueue>(l));
        return *listener;
    }
    captureClipboard& started(CaptureQueue::Limits l = {}) {
        make(l).start();
        backend.waitTicks(2); // the first read is done, the listener waits for changes
        return *listener;
    }
    const CaptureQueue& queue() { return *listener->queue(); }
};

INSTANTIATE_TEST_SUITE_P(Modes, ListenerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ChangeEvents" : "Polling"; });

TEST_P(ListenerTest, UnchangedClipboardIsNeitherDispatchedNorRead) {
    backend.putText(U"already there");
    started();
    int reads = backend.readCount();
    backend.waitTicks(5);
    EXPECT_EQ(0u, queue().size());
    EXPECT_EQ(reads, backend.readCount());
    listener->stop();
}

TEST_P(ListenerTest, ChangeDispatchedOnceAndSameTextAgainNotAtAll) {
    backend.putText(U"a");
    started();
    backend.putText(U"b\r\n");
    EXPECT_EQ(U"b\r\n", poster.dispatchNext());
    int reads = backend.readCount();
    for (int i = 0; i < 5; ++i) {
        backend.putText(U"b\r\n"); // copied again: read, but no change
        waitReceived(queue(), 1);
        backend.waitTicks(1);
    }
    EXPECT_GT(backend.readCount(), reads);
    EXPECT_EQ(0u, queue().size());
    EXPECT_EQ(1u, queue().received());
    backend.putText(U"B\r\n");
    EXPECT_EQ(U"B\r\n", poster.dispatchNext());
    listener->stop();
}

TEST_P(ListenerTest, PictureThenText) {
    backend.putText(U"before");
    started();
    backend.putImage();
    EXPECT_EQ(U"", poster.dispatchNext());
    backend.putText(U"after");
    EXPECT_EQ(U"after", poster.dispatchNext());
    listener->stop();
}

// A flip of "支持格式文本" reads the unchanged clipboard in the new form without
// dispatching it; the next copy is dispatched in that form.
TEST_P(ListenerTest, FormatFlagFlipCapturesNothing) {
    backend.putHtml(entryFor("<b>f</b>"), U"f");
    started();
    formatted = true;
    listener->formatChanged();
    backend.waitTicks(2);
    EXPECT_EQ(0u, queue().received());
    backend.putHtml(entryFor("<b>g</b>"), U"g");
    EXPECT_EQ(U"<b>g</b>", poster.dispatchNext());
    formatted = false;
    listener->formatChanged();
    backend.waitTicks(2);
    EXPECT_EQ(1u, queue().received());
    backend.putHtml(entryFor("<b>h</b>"), U"h");
    EXPECT_EQ(U"h", poster.dispatchNext());
    listener->stop();
}

// A failed read is told once, not dispatched as an empty text; the text is read again.
TEST_P(ListenerTest, FailedReadIsToldOnceAndReadAgain) {
    backend.putText(U"a");
    started();
    backend.failNextOpens(3);
    backend.putText(U"b");
    EXPECT_EQ(U"<read failed>", poster.dispatchNext());
    EXPECT_EQ(U"b", poster.dispatchNext());
    listener->stop();
}

// What the program itself put on the clipboard is taken as the previous text, not
// dispatched: the same text copied by another program afterwards is no change either.
TEST_P(ListenerTest, OwnCopyIsNotDispatched) {
    backend.putText(U"a");
    started();
    backend.putOwnText(U"本程序复制的");
    backend.waitTicks(2);
    EXPECT_EQ(0u, queue().received());
    backend.putText(U"本程序复制的");
    backend.putText(U"别的程序复制的");
    EXPECT_EQ(U"别的程序复制的", poster.dispatchNext());
    listener->stop();
}

// A clipboard that can no longer be reached ends the listener with ConnectionLost after
// what was read before; no empty text is dispatched.
TEST_P(ListenerTest, LostConnectionEndsTheListener) {
    backend.putText(U"a");
    started();
    backend.putText(U"b");
    backend.setConnected(false);
    auto first = poster.dispatchNext();
    if (first == U"b") first = poster.dispatchNext(); // read before the loss, or not
    EXPECT_EQ(U"<connection lost>", first);
    EXPECT_FALSE(poster.dispatchNext(0ms));
    listener->stop();
    EXPECT_FALSE(listener->running());
}

TEST_P(ListenerTest, SecretContentIsNoChange) {
    backend.putText(U"a");
    started();
    backend.putSecretText(U"hunter2");
    backend.waitTicks(3);
    EXPECT_EQ(0u, queue().received());
    backend.putText(U"c");
    EXPECT_EQ(U"c", poster.dispatchNext());
    listener->stop();
}

// Reading never waits for the dispatch: a thousand copies, each made as soon as the one
// before was read, all wait in the queue in their order while nothing is dispatched.
TEST_P(ListenerTest, BurstOfAThousandReachesTheDispatchInOrder) {
    started();
    for (int i = 0; i < 1000; ++i) {
        backend.putText(numbered(i));
        waitReceived(queue(), static_cast<std::size_t>(i) + 1);
    }
    EXPECT_EQ(1000u, queue().size());
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(numbered(i), poster.dispatchNext(0ms).value_or(U"<none>")) << i;
    EXPECT_FALSE(poster.dispatchNext(0ms));
    EXPECT_EQ(0u, listener->queue()->takeDropped());
    listener->stop();
}

// A full queue drops what does not fit and counts it; reading goes on.
TEST_P(ListenerTest, OverflowIsCounted) {
    started({.entries = 5});
    for (int i = 0; i < 8; ++i) {
        backend.putText(numbered(i));
        waitReceived(queue(), static_cast<std::size_t>(i) + 1);
    }
    EXPECT_EQ(3u, listener->queue()->takeDropped());
    EXPECT_EQ(0u, listener->queue()->takeDropped()); // told once
    for (int i = 0; i < 5; ++i) EXPECT_EQ(numbered(i), poster.dispatchNext(0ms).value_or(U"<none>"));
    backend.putText(U"room again");
    EXPECT_EQ(U"room again", poster.dispatchNext());
    listener->stop();
}

TEST_P(ListenerTest, StopDropsWhatIsQueued) {
    started();
    backend.putText(U"x");
    waitReceived(queue(), 1);
    listener->stop();
    EXPECT_FALSE(listener->running());
    EXPECT_FALSE(poster.dispatchNext(0ms));
}

// Copies keep coming while the GUI dispatches; after the stop nothing more is delivered.
TEST_P(ListenerTest, StopDuringABurstDeliversNothingAfterIt) {
    started();
    std::atomic<bool> copying{true};
    std::thread other([&] {
        for (int i = 0; copying; ++i) {
            backend.putText(numbered(i));
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(poster.dispatchNext());
    listener->stop();
    std::size_t received = queue().received();
    // The copies go on for a while after the stop.
    for (int i = 0; i < 100; ++i) backend.putText(numbered(-i));
    copying = false;
    other.join();
    EXPECT_FALSE(poster.dispatchNext(0ms));
    EXPECT_EQ(received, queue().received()); // the stopped listener read nothing more
}

// Across the program's own write the queue is kept; the next listener queues after it.
TEST_P(ListenerTest, StopKeepingTheQueueForTheNextListener) {
    started();
    backend.putText(U"one");
    waitReceived(queue(), 1);
    auto q = listener->queue();
    listener->stop(false);
    backend.putText(U"the program's own write");
    listener = std::make_unique<captureClipboard>(backend, poster, formatted, 2ms, q);
    listener->start();
    backend.waitTicks(2);
    backend.putText(U"two");
    EXPECT_EQ(U"one", poster.dispatchNext());
    EXPECT_EQ(U"two", poster.dispatchNext());
    EXPECT_FALSE(poster.dispatchNext(0ms));
    listener->stop();
}

TEST_P(ListenerTest, StopFromInsideTheDispatch) {
    started();
    backend.putText(U"x");
    ASSERT_TRUE(poster.dispatchNext());
    listener->stop();  // the dispatch stops listening (as a clipboard write does)
    listener->start(); // and starts again: the new run takes "x" as its previous text
    backend.waitTicks(3);
    EXPECT_EQ(0u, queue().size());
    backend.putText(U"y");
    EXPECT_EQ(U"y", poster.dispatchNext());
    listener->stop();
}

TEST_P(ListenerTest, StopDuringARetryStorm) {
    backend.putHtml(entryFor("<b>f</b>"), U"f");
    formatted = true;
    started();
    backend.storm = true;
    backend.putText(U"g");
    backend.putHtml(entryFor("<b>g</b>"), U"g");
    backend.waitForStormReads(3); // the listener retries
    listener->stop();             // returns: the storm's retries end on the stop
    EXPECT_FALSE(listener->running());
    EXPECT_FALSE(poster.dispatchNext(0ms));
}

TEST_P(ListenerTest, ThousandStartStopCycles) {
    make();
    int delivered = 0;
    for (int i = 0; i < 1000; ++i) {
        listener->start();
        if (i % 10 == 0) { // now and then a change is dispatched before the stop
            backend.waitTicks(2);
            backend.putText(numbered(i) + U"!");
            if (poster.dispatchNext()) ++delivered;
        } else {
            backend.putText(numbered(i));
        }
        listener->stop();
        // Nothing read by a stopped listener is delivered.
        EXPECT_FALSE(poster.dispatchNext(0ms)) << "cycle " << i;
    }
    EXPECT_FALSE(listener->running());
    EXPECT_EQ(100, delivered);
}

// The queue's bounds: entries and the memory of their text; one text always fits into
// an empty queue, however large.
TEST(CaptureQueue, Bounds) {
    struct Case {
        const char* id;
        CaptureQueue::Limits limits;
        std::vector<std::size_t> lengths; // of the pushed texts, in order
        std::size_t kept;
    };
    const Case cases[] = {
        {"entries", {.entries = 3, .bytes = 1 << 20}, {1, 1, 1, 1, 1}, 3},
        {"bytes-exact", {.entries = 100, .bytes = 64}, {4, 4, 4, 4, 1}, 4},
        {"oversized-into-empty", {.entries = 100, .bytes = 64}, {1000, 1, 1}, 1},
        {"oversized-after-one", {.entries = 100, .bytes = 64}, {1, 1000, 1}, 2},
    };
    for (const Case& c : cases) {
        CaptureQueue q(c.limits);
        int handOvers = 0;
        for (std::size_t i = 0; i < c.lengths.size(); ++i)
            handOvers += q.push(std::u32string(c.lengths[i], static_cast<char32_t>(U'a' + i))) ? 1 : 0;
        EXPECT_EQ(1, handOvers) << c.id; // handed over once until the GUI finds it empty
        EXPECT_EQ(c.kept, q.size()) << c.id;
        EXPECT_EQ(c.lengths.size() - c.kept, q.takeDropped()) << c.id;
        std::size_t taken = 0;
        while (q.take()) ++taken;
        EXPECT_EQ(c.kept, taken) << c.id;
        EXPECT_TRUE(q.push(U"z")) << c.id; // the next text is handed over again
    }
}

// A read the backend cannot cut short does not hold a stop (the stop returns while the
// read still hangs); its late answer is dropped, and the backend lives until it returns.
TEST(ListenerStop, ReadThatHangsIsLeftBehind) {
    struct Hanging : MemoryBackend {
        std::atomic<bool> hang{false};
        std::promise<void> entered, release, gone;
        std::shared_future<void> released = release.get_future().share();
        ~Hanging() override { gone.set_value(); }
        std::optional<std::u32string> getUnicodeText() override {
            if (hang.exchange(false)) {
                entered.set_value();
                released.wait();
            }
            return MemoryBackend::getUnicodeText();
        }
    };
    auto backend = std::make_shared<Hanging>();
    auto gone = backend->gone.get_future();
    auto entered = backend->entered.get_future();
    QueuePoster poster;
    quenlor::test::ListenerLog log;
    std::atomic<bool> formatted{false};
    auto listener = std::make_unique<captureClipboard>(backend, poster, formatted, 2ms);
    listener->setObserver(log.observer());
    auto queue = listener->queue();
    listener->start();
    ASSERT_TRUE(log.waitFor(ListenerEvent::FirstRead));
    backend->hang = true;
    backend->putText(U"late");
    entered.wait();
    listener->stop(); // returns after STOP_WAIT, the read still hanging
    listener.reset();
    backend->release.set_value();
    backend.reset(); // the thread still reading keeps the backend alive until it returns
    gone.wait();
    EXPECT_EQ(0u, queue->received()); // the answer that came after the stop was dropped
}
