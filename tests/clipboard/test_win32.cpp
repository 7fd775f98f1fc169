// The Windows clipboard backend against the real API (run under Wine by
// scripts/wine-tests.sh).
#include "queueposter.h"
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipboard/win32backend.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;

TEST(Win32Clipboard, UnicodeTextWithChineseAndCrLf) {
    Win32Backend b;
    const std::u32string text = U"第一行\r\n第二行 😀\r\n\tend";
    ASSERT_TRUE(setClipboard(b, text));
    EXPECT_EQ(text, getClipboard(b));
    EXPECT_EQ(text, getClipboardText(b, true)); // no HTML entry: the plain text
    ASSERT_TRUE(setClipboard(b, U""));
    EXPECT_EQ(U"", getClipboard(b));
}

TEST(Win32Clipboard, HtmlFormatRegisteredWrittenAndRead) {
    Win32Backend b;
    std::uint32_t id = b.registerFormat("HTML Format");
    EXPECT_GE(id, 0xC000u);
    EXPECT_EQ(id, b.registerFormat("HTML Format"));
    ASSERT_TRUE(PutHtml(b, U"<p>中文 <b>粗</b></p>"));
    EXPECT_TRUE(HasHtml(b));
    EXPECT_EQ(U"<p>中文 <b>粗</b></p>", GetHtml(b).value_or(U"<none>"));
    EXPECT_EQ(U"<p>中文 <b>粗</b></p>", getClipboardText(b, true));
    // The raw bytes are exactly the encoded entry.
    ASSERT_TRUE(b.open());
    std::optional<std::string> raw = b.getData(id);
    b.close();
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(HtmlClipboard::EncodeFragment(U"<p>中文 <b>粗</b></p>"), *raw);
}

TEST(Win32Clipboard, FormatListInClipboardOrder) {
    Win32Backend b;
    std::uint32_t html = b.registerFormat("HTML Format");
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.empty());
    ASSERT_TRUE(b.setData(html, "x"));
    ASSERT_TRUE(b.setUnicodeText(U"x"));
    ASSERT_TRUE(b.close());
    ASSERT_TRUE(b.open());
    std::vector<std::uint32_t> formats = b.formats();
    b.close();
    auto at = [&](std::uint32_t f) { return std::find(formats.begin(), formats.end(), f) - formats.begin(); };
    ASSERT_LT(at(html), static_cast<long long>(formats.size()));
    ASSERT_LT(at(CF_UNICODETEXT), static_cast<long long>(formats.size()));
    EXPECT_LT(at(html), at(CF_UNICODETEXT));
}

TEST(Win32Clipboard, SecondCloseFailsWith1418) {
    Win32Backend b;
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.close());
    EXPECT_FALSE(b.close());
    EXPECT_EQ(1418u, b.lastError()); // ERROR_CLIPBOARD_NOT_OPEN
}

TEST(Win32Clipboard, SequenceNumberMovesOnWrite) {
    Win32Backend b;
    std::uint64_t before = b.sequenceNumber();
    ASSERT_TRUE(setClipboard(b, U"moved"));
    EXPECT_NE(before, b.sequenceNumber());
}

TEST(Win32Clipboard, ExclusionFormatMarksSecret) {
    Win32Backend b;
    ASSERT_TRUE(setClipboard(b, U"plain"));
    EXPECT_FALSE(b.isSecret());
    std::uint32_t hint = b.registerFormat("ExcludeClipboardContentFromMonitorProcessing");
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(b.empty());
    ASSERT_TRUE(b.setUnicodeText(U"hunter2"));
    ASSERT_TRUE(b.setData(hint, ""));
    ASSERT_TRUE(b.close());
    EXPECT_TRUE(b.isSecret());
}

using quenlor::test::QueuePoster;

TEST(Win32Clipboard, ListenerSeesAWriteFromAnotherThread) {
    Win32Backend listenerBackend, writer;
    ASSERT_TRUE(setClipboard(writer, U"before"));
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    captureClipboard listener(listenerBackend, poster, formatted, 20ms);
    listener.start();
    std::this_thread::sleep_for(200ms);
    std::thread([&] { ASSERT_TRUE(setClipboard(writer, U"之后\r\n")); }).join();
    EXPECT_EQ(U"之后\r\n", poster.dispatchNext(10s).value_or(U"<nothing>"));
    listener.stop();
}

// The clipboard-format listener wakes a waiting thread at a write from another thread,
// long before the timeout, and interruptChangeWait() ends the wait at once.
TEST(Win32Clipboard, FormatListenerReportsChanges) {
    Win32Backend listenerBackend, writer;
    std::uint64_t seen = 0;
    std::atomic<bool> waiting{false};
    bool listening = false, changed = false;
    std::chrono::steady_clock::duration woke{};
    std::thread t([&] {
        seen = listenerBackend.sequenceNumber();
        listening = listenerBackend.waitForChange(seen, 0ms); // registers this thread's listener
        waiting = true;
        auto t0 = std::chrono::steady_clock::now();
        listenerBackend.waitForChange(seen, 20s);
        woke = std::chrono::steady_clock::now() - t0;
        changed = listenerBackend.sequenceNumber() != seen;
    });
    while (!waiting) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(setClipboard(writer, U"变化"));
    t.join();
    EXPECT_TRUE(listening) << "no clipboard-format listener";
    EXPECT_TRUE(changed);
    EXPECT_LT(woke, 10s);

    std::thread u([&] {
        seen = listenerBackend.sequenceNumber();
        auto t0 = std::chrono::steady_clock::now();
        listenerBackend.waitForChange(seen, 20s);
        woke = std::chrono::steady_clock::now() - t0;
    });
    std::this_thread::sleep_for(50ms);
    listenerBackend.interruptChangeWait();
    u.join();
    EXPECT_LT(woke, 10s);
}

// Ten writes 100 ms apart all reach the dispatch in order, with a poll interval of a whole
// second: the listener reads on the format listener's messages, not by polling. (A write
// that replaces the previous one before the listener has read it hides that one, on Windows
// as under Wine; 20 ms apart this happened on a loaded machine.)
TEST(Win32Clipboard, ListenerTakesABurstInOrder) {
    Win32Backend listenerBackend, writer;
    ASSERT_TRUE(setClipboard(writer, U"before"));
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    captureClipboard listener(listenerBackend, poster, formatted, 1000ms);
    listener.start();
    std::this_thread::sleep_for(300ms);
    std::thread([&] {
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(setClipboard(writer, U"复制 " + std::u32string(1, static_cast<char32_t>(U'0' + i))));
            std::this_thread::sleep_for(100ms);
        }
    }).join();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(U"复制 " + std::u32string(1, static_cast<char32_t>(U'0' + i)),
                  poster.dispatchNext(5s).value_or(U"<nothing>"));
    listener.stop();
    EXPECT_FALSE(poster.dispatchNext(0ms));
}
