#pragma once
// The contract every clipboard backend keeps, as one typed test suite. Each backend's test
// file gives a platform (below) and instantiates the suite for it:
//   INSTANTIATE_TYPED_TEST_SUITE_P(X11, Conformance, X11Platform);
// The checks wait on events (the other program's "ready", the backend's change events,
// the listener's steps), never on time.
//
// A platform is a class with
//   static std::string skipReason();     empty when the backend can run here
//   std::unique_ptr<Backend> make();     a backend, as one connection of the program
//   void copyText(Backend& seen, s);     another program copies the UTF-8 text s; returns
//                                        once `seen` has been told of the change
//   void copyHtml(Backend& seen, markup, plain);  ...markup as HTML beside its plain text
//   void copySecret(Backend& seen, s);   ...a text that a password manager marks secret
//   std::string pasteText();             what another program reads as text
//   std::string pasteHtml();             ...as HTML: the document
//   void stall(Backend& seen);           another program owns the clipboard and never
//                                        answers (on Windows: keeps it open)
//   void waitForStalledRead();           a read of this program has reached that owner
//   void takeOver(Backend& b);           this program writes "taken over", which ends the
//                                        stalled owner's hold
//   static constexpr bool readsWait;     a read of a stalled owner waits for it (X11,
//                                        Wayland) rather than failing at once (Windows)
#include "base/strings.h"
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipclients.h"
#include "listenerlog.h"
#include "queueposter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace quenlor::test {

template <class Platform> class Conformance : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = Platform::skipReason();
        if (!why.empty()) GTEST_SKIP() << why;
        backend = p.make();
        ASSERT_TRUE(backend) << "the backend cannot be made here";
    }
    // A listener on a backend of its own, started (its steps go to the log).
    void listen(bool formatted = false) {
        listenerBackend = p.make();
        ASSERT_TRUE(listenerBackend);
        format = formatted;
        listener = std::make_unique<clipboard::captureClipboard>(*listenerBackend, poster, format,
                                                                 std::chrono::milliseconds(20));
        listener->setObserver(log.observer());
        listener->start();
    }
    void TearDown() override {
        if (listener) listener->stop();
    }

    Platform p;
    std::unique_ptr<clipboard::Backend> backend;
    std::unique_ptr<clipboard::Backend> listenerBackend;
    std::atomic<bool> format{false};
    QueuePoster poster;
    ListenerLog log;
    std::unique_ptr<clipboard::captureClipboard> listener;
};

TYPED_TEST_SUITE_P(Conformance);

using clipboard::CF_UNICODETEXT;
using Kind = clipboard::ListenerEvent::Kind;

TYPED_TEST_P(Conformance, ReadsTheTextAnotherProgramCopied) {
    clipboard::Backend& b = *this->backend;
    this->p.copyText(b, "中文\r\nsecond line\r\n  indented\t");
    EXPECT_EQ(U"中文\r\nsecond line\r\n  indented\t", clipboard::getClipboard(b));
    ASSERT_TRUE(b.open());
    std::vector<std::uint32_t> formats = b.formats();
    EXPECT_TRUE(b.close());
    // The text and its aliases are one format.
    EXPECT_EQ(1, std::count(formats.begin(), formats.end(), CF_UNICODETEXT));
    EXPECT_FALSE(clipboard::HasHtml(b));
    // No HTML entry: the formatted read gives the plain text.
    EXPECT_EQ(U"中文\r\nsecond line\r\n  indented\t", clipboard::getClipboardText(b, true));
    // An empty copy is a text like any other.
    this->p.copyText(b, "");
    clipboard::ReadResult r = clipboard::readClipboard(b);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(U"", r.text);
}

TYPED_TEST_P(Conformance, WritesTextAnotherProgramReads) {
    clipboard::Backend& b = *this->backend;
    ASSERT_TRUE(clipboard::setClipboard(b, U"你好\r\n世界"));
    EXPECT_EQ("你好\r\n世界", this->p.pasteText());
    // Read back on another thread while this one waits (the program serves its own copy).
    std::u32string seen;
    std::thread([&] { seen = clipboard::getClipboard(b); }).join();
    EXPECT_EQ(U"你好\r\n世界", seen);
    ASSERT_TRUE(clipboard::setClipboard(b, U""));
    EXPECT_EQ("", this->p.pasteText());
    EXPECT_EQ(U"", clipboard::getClipboard(b));
}

TYPED_TEST_P(Conformance, LargeTextBothWays) {
    clipboard::Backend& b = *this->backend;
    const std::string big = largeText();
    this->p.copyText(b, big);
    const std::string read = text::toUtf8(clipboard::getClipboard(b));
    EXPECT_TRUE(read == big) << "read " << read.size() << " of " << big.size() << " bytes";
    ASSERT_TRUE(clipboard::setClipboard(b, text::fromUtf8(big)));
    const std::string pasted = this->p.pasteText();
    EXPECT_TRUE(pasted == big) << "the other program read " << pasted.size() << " of " << big.size() << " bytes";
}

TYPED_TEST_P(Conformance, HtmlBothWays) {
    clipboard::Backend& b = *this->backend;
    this->p.copyHtml(b, "<p>段落 <b>粗体</b></p>", "段落 粗体");
    EXPECT_TRUE(clipboard::HasHtml(b));
    EXPECT_EQ(U"<p>段落 <b>粗体</b></p>", clipboard::GetHtml(b).value_or(U"<none>"));
    clipboard::ReadResult r = clipboard::readClipboardText(b, true);
    EXPECT_TRUE(r.html);
    EXPECT_EQ(U"<p>段落 <b>粗体</b></p>", r.text);
    EXPECT_EQ(U"段落 粗体", clipboard::getClipboardText(b, false));
    // Written HTML reaches the other program as a document with the fragment marked.
    ASSERT_TRUE(clipboard::PutHtml(b, U"<i>斜体</i>"));
    EXPECT_NE(std::string::npos, this->p.pasteHtml().find("<!--StartFragment--><i>斜体</i><!--EndFragment-->"));
    EXPECT_EQ(U"<i>斜体</i>", clipboard::GetHtml(b).value_or(U"<none>"));
}

// A secret is read by "捕获" but never dispatched by the listener: the next copy is the
// next text dispatched.
TYPED_TEST_P(Conformance, SecretIsReadButNotDispatched) {
    clipboard::Backend& b = *this->backend;
    this->p.copyText(b, "before");
    this->listen();
    ASSERT_TRUE(this->log.waitFor(Kind::FirstRead));
    const std::size_t reads = this->log.count(Kind::Read);
    this->p.copySecret(b, "hunter2");
    EXPECT_TRUE(b.isSecret());
    EXPECT_EQ(U"hunter2", clipboard::getClipboard(b));
    ASSERT_TRUE(this->log.waitFor(Kind::Read, reads + 1)) << "the listener did not read the secret";
    this->p.copyText(b, "after");
    EXPECT_FALSE(b.isSecret());
    EXPECT_EQ(U"after", this->poster.dispatchNext().value_or(U"<nothing>"));
}

// The backend reports a change made by another program (a waiting thread wakes) and lets a
// wait be interrupted; the listener dispatches a change once, and the same text copied
// again not at all.
TYPED_TEST_P(Conformance, AChangeIsReportedOnce) {
    clipboard::Backend& b = *this->backend;
    auto watcher = this->p.make();
    std::promise<void> waiting;
    std::uint64_t seen = 0;
    bool events = false, moved = false;
    std::thread t([&] {
        seen = watcher->sequenceNumber();
        events = watcher->waitForChange(seen, std::chrono::milliseconds(0)); // connects, listens
        waiting.set_value();
        // Ends at the change; the limit only keeps a broken backend from hanging the test.
        watcher->waitForChange(seen, std::chrono::minutes(2));
        moved = watcher->sequenceNumber() != seen;
    });
    waiting.get_future().wait();
    this->p.copyText(b, "变化");
    t.join();
    EXPECT_TRUE(events) << "the backend reports no changes";
    EXPECT_TRUE(moved);
    // An interruption ends a wait (also one that begins after it).
    std::thread u([&] {
        std::uint64_t now = watcher->sequenceNumber();
        watcher->waitForChange(now, std::chrono::minutes(2));
    });
    watcher->interruptChangeWait();
    u.join();

    this->listen();
    ASSERT_TRUE(this->log.waitFor(Kind::FirstRead));
    this->p.copyText(b, "第一次");
    EXPECT_EQ(U"第一次", this->poster.dispatchNext().value_or(U"<nothing>"));
    const std::size_t reads = this->log.count(Kind::Read);
    this->p.copyText(b, "第一次");
    ASSERT_TRUE(this->log.waitFor(Kind::Read, reads + 1)) << "the copy of the same text was not read";
    EXPECT_FALSE(this->log.last(Kind::Read).queued);
    this->p.copyText(b, "第二次");
    EXPECT_EQ(U"第二次", this->poster.dispatchNext().value_or(U"<nothing>"));
}

TYPED_TEST_P(Conformance, OwnerThatNeverAnswersFailsTheRead) {
    clipboard::Backend& b = *this->backend;
    this->p.stall(b);
    clipboard::ReadResult r = clipboard::readClipboard(b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(U"", r.text);
    EXPECT_FALSE(r.stopped);
    if (b.open()) {
        EXPECT_FALSE(b.getUnicodeText().has_value());
        EXPECT_NE(0u, b.lastError());
        b.close();
    } else {
        EXPECT_NE(0u, b.lastError());
    }
    EXPECT_FALSE(clipboard::readHtmlClipboard(b).ok);
    // The program can still write: it takes the clipboard over.
    this->p.takeOver(b);
    EXPECT_EQ("taken over", this->p.pasteText());
}

// A stop while the listener waits for an owner that never answers gives the read up at
// once (the read says it was stopped, not timed out); nothing is dispatched.
TYPED_TEST_P(Conformance, StopDuringARead) {
    clipboard::Backend& b = *this->backend;
    this->p.copyText(b, "before");
    this->p.stall(b);
    this->listen(true);
    // Where reads wait for the owner, the stop comes while the first read waits; elsewhere
    // after it (it failed at once, and the listener tries again).
    if constexpr (TypeParam::readsWait)
        this->p.waitForStalledRead();
    else
        ASSERT_TRUE(this->log.waitFor(Kind::FirstRead));
    this->listener->stop();
    EXPECT_FALSE(this->listener->running());
    ASSERT_EQ(1u, this->log.count(Kind::FirstRead));
    const clipboard::ReadResult first = this->log.last(Kind::FirstRead).result;
    EXPECT_FALSE(first.ok);
    if constexpr (TypeParam::readsWait) {
        EXPECT_TRUE(first.stopped) << "the stop waited for the owner";
    }
    EXPECT_FALSE(this->poster.dispatchNext(std::chrono::milliseconds(0)).has_value());
    this->p.takeOver(b);
}

REGISTER_TYPED_TEST_SUITE_P(Conformance, ReadsTheTextAnotherProgramCopied, WritesTextAnotherProgramReads,
                            LargeTextBothWays, HtmlBothWays, SecretIsReadButNotDispatched, AChangeIsReportedOnce,
                            OwnerThatNeverAnswersFailsTheRead, StopDuringARead);

} // namespace quenlor::test
