// The Wayland backend against a real compositor (headless sway, started by
// wayland_session.sh) and a real client (wl-copy, wl-paste). Skipped without
// WAYLAND_DISPLAY.
#include "base/strings.h"
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipboard/waylandbackend.h"
#include "clipclients.h"
#include "queueposter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;
using quenlor::test::QueuePoster;
using namespace quenlor::test;

namespace {

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Copies bytes with wl-copy and waits until the compositor has announced the new
// selection to this process.
void wlCopy(Backend& b, const std::string& bytes, const std::string& type = "") {
    std::uint64_t before = b.sequenceNumber();
    // wl-copy stays behind serving the copy: it must not hold this process's output open.
    std::string cmd = "wl-copy" + (type.empty() ? std::string() : " -t " + shellQuote(type)) + " >/dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "w");
    ASSERT_TRUE(p);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), p));
    ASSERT_EQ(0, pclose(p));
    ASSERT_TRUE(waitForSelection(b, before)) << "no selection event after wl-copy";
}

std::string wlPaste(const std::string& type = "") {
    return commandOutput("wl-paste -n" + (type.empty() ? std::string() : " -t " + shellQuote(type)) + " 2>/dev/null");
}

template <class F> std::chrono::milliseconds timed(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
}

#define NEED_COMPOSITOR()                                                                                              \
    if (!std::getenv("WAYLAND_DISPLAY") || !*std::getenv("WAYLAND_DISPLAY"))                                           \
        GTEST_SKIP() << "no WAYLAND_DISPLAY (run under wayland_session.sh)";                                           \
    auto backend = WaylandBackend::create();                                                                           \
    ASSERT_TRUE(backend) << "WAYLAND_DISPLAY is set but names no compositor with data-control";                        \
    Backend& b = *backend

} // namespace

TEST(WaylandClipboard, TheFactoryChoosesWaylandWhenDataControlIsOffered) {
    NEED_COMPOSITOR();
    (void)b;
    auto chosen = createBackend();
    EXPECT_NE(nullptr, dynamic_cast<WaylandBackend*>(chosen.get()));
    EXPECT_TRUE(chosen->isSystemClipboard());
    EXPECT_EQ(SessionNote::None, sessionNote());
}

TEST(WaylandClipboard, ReadsChineseTextCopiedByWlCopy) {
    NEED_COMPOSITOR();
    wlCopy(b, "中文\r\nsecond line\r\n  indented\t");
    EXPECT_EQ(U"中文\r\nsecond line\r\n  indented\t", getClipboard(b));
    ASSERT_TRUE(b.open());
    std::vector<std::uint32_t> formats = b.formats();
    b.close();
    // The text types and their X11 aliases are one format.
    EXPECT_EQ(1, std::count(formats.begin(), formats.end(), CF_UNICODETEXT));
    EXPECT_FALSE(HasHtml(b));
    // An empty copy is a text like any other.
    wlCopy(b, "");
    ReadResult r = readClipboard(b);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(U"", r.text);
}

TEST(WaylandClipboard, WrittenTextIsServedToWlPaste) {
    NEED_COMPOSITOR();
    ASSERT_TRUE(setClipboard(b, U"你好\r\n世界"));
    EXPECT_EQ("你好\r\n世界", wlPaste());
    for (const char* type : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"})
        EXPECT_EQ("你好\r\n世界", wlPaste(type)) << type;
    // Read back on another thread while this one waits: the program serves its own copy.
    std::u32string seen;
    std::thread([&] { seen = getClipboard(b); }).join();
    EXPECT_EQ(U"你好\r\n世界", seen);
    ASSERT_TRUE(setClipboard(b, U""));
    EXPECT_EQ("", wlPaste());
    EXPECT_EQ(U"", getClipboard(b));
}

TEST(WaylandClipboard, LargeTextBothWays) {
    NEED_COMPOSITOR();
    std::string big = largeText();
    wlCopy(b, big);
    std::u32string read;
    auto took = timed([&] { read = getClipboard(b); });
    EXPECT_TRUE(quenlor::text::toUtf8(read) == big) << "read " << read.size() << " characters";
    std::cout << "5 MB read from wl-copy in " << took.count() << " ms\n";
    ASSERT_TRUE(setClipboard(b, quenlor::text::fromUtf8(big)));
    std::string pasted = wlPaste();
    EXPECT_TRUE(pasted == big) << "wl-paste got " << pasted.size() << " bytes";
}

TEST(WaylandClipboard, HtmlIsTheFormattedRead) {
    NEED_COMPOSITOR();
    wlCopy(b, "<p>段落 <b>粗体</b></p>", "text/html");
    EXPECT_TRUE(HasHtml(b));
    EXPECT_EQ(U"<p>段落 <b>粗体</b></p>", GetHtml(b).value_or(U"<none>"));
    EXPECT_EQ(U"<p>段落 <b>粗体</b></p>", getClipboardText(b, true));
    // Written HTML is offered as text/html, the entry's document.
    ASSERT_TRUE(PutHtml(b, U"<i>斜体</i>"));
    EXPECT_NE(std::string::npos, wlPaste("text/html").find("<!--StartFragment--><i>斜体</i><!--EndFragment-->"));
    EXPECT_EQ(U"<i>斜体</i>", GetHtml(b).value_or(U"<none>"));
}

TEST(WaylandClipboard, ListenerNoticesAWlCopyWithinTwoIntervalsAndNotUnchangedText) {
    NEED_COMPOSITOR();
    wlCopy(b, "before");
    auto listenerBackend = WaylandBackend::create();
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    const auto interval = 500ms;
    captureClipboard listener(*listenerBackend, poster, formatted, interval);
    listener.start();
    std::this_thread::sleep_for(interval); // the first read is done
    wlCopy(b, "after 之后");
    auto copied = std::chrono::steady_clock::now();
    auto text = poster.dispatchNext(2 * interval);
    auto took = std::chrono::steady_clock::now() - copied;
    EXPECT_EQ(U"after 之后", text.value_or(U"<nothing within two intervals>"));
    std::cout << "noticed after " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
    // The same text copied again is a new selection but no new text.
    wlCopy(b, "after 之后");
    EXPECT_FALSE(poster.dispatchNext(3 * interval).has_value());
    wlCopy(b, "third");
    EXPECT_EQ(U"third", poster.dispatchNext(2 * interval).value_or(U"<nothing>"));
    listener.stop();
}

TEST(WaylandClipboard, SecretContentIsNotDispatched) {
    NEED_COMPOSITOR();
    wlCopy(b, "before");
    auto listenerBackend = WaylandBackend::create();
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*listenerBackend, poster, formatted, 20ms);
    listener.start();
    std::this_thread::sleep_for(100ms);

    FILE* server = startWaylandOffer(b, "hunter2 x-kde-passwordManagerHint secret");
    ASSERT_TRUE(server) << "the offering client did not start";
    EXPECT_TRUE(b.isSecret());
    EXPECT_EQ(U"hunter2", getClipboard(b)); // "捕获" still reads it
    EXPECT_FALSE(poster.dispatchNext(500ms).has_value());

    wlCopy(b, "after");
    EXPECT_EQ(0, pclose(server)); // the offer ends when wl-copy takes over
    EXPECT_FALSE(b.isSecret());
    EXPECT_EQ(U"after", poster.dispatchNext(2s).value_or(U"<nothing>"));
    listener.stop();

    // A hint with another value is no secret.
    server = startWaylandOffer(b, "visible x-kde-passwordManagerHint other");
    ASSERT_TRUE(server);
    EXPECT_FALSE(b.isSecret());
    ASSERT_TRUE(setClipboard(b, U"taken over"));
    EXPECT_EQ(0, pclose(server));
}

TEST(WaylandClipboard, SourcesThatNeverWriteOrNeverStopFailWithinTheBound) {
    NEED_COMPOSITOR();
    for (const char* mode : {"--silent", "--endless"}) {
        SCOPED_TRACE(mode);
        FILE* server = startWaylandOffer(b, mode);
        ASSERT_TRUE(server) << "the misbehaving source did not start";
        ReadResult r;
        auto took = timed([&] { r = readClipboard(b); });
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(U"", r.text);
        EXPECT_LT(took, 1500ms);
        ASSERT_TRUE(b.open());
        EXPECT_FALSE(b.getUnicodeText().has_value());
        EXPECT_NE(0u, b.lastError());
        b.close();
        // The formatted read gives up as quickly (no retries on a timeout).
        took = timed([&] { r = readHtmlClipboard(b); });
        EXPECT_FALSE(r.ok);
        EXPECT_LT(took, 1500ms);
        // A stop during such a read gives the read up at once instead of waiting out the
        // bound (the listener's first read is under way 50 ms after its start, so a stop
        // that waited would take some 950 ms; a prompt one takes a few, more under load).
        QueuePoster poster;
        std::atomic<bool> formatted{true};
        auto listenerBackend = WaylandBackend::create();
        captureClipboard listener(*listenerBackend, poster, formatted, 10ms);
        listener.start();
        std::this_thread::sleep_for(50ms);
        took = timed([&] { listener.stop(); });
        EXPECT_FALSE(listener.running());
        EXPECT_LT(took, 800ms) << "the stop waited for the read's bound";
        EXPECT_FALSE(poster.dispatchNext(0ms).has_value());
        std::cout << mode << ": stop during the read took " << took.count() << " ms\n";
        // Writing still works: the program takes the clipboard over.
        ASSERT_TRUE(setClipboard(b, U"taken over"));
        EXPECT_EQ(0, pclose(server));
        EXPECT_EQ("taken over", wlPaste());
    }
}

TEST(WaylandClipboard, StartStopCyclesLeaveNoRequestAfterTheStop) {
    NEED_COMPOSITOR();
    auto listenerBackend = WaylandBackend::create();
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*listenerBackend, poster, formatted, 10ms);
    for (int i = 0; i < 20; ++i) {
        listener.start();
        wlCopy(b, "cycle " + std::to_string(i));
        if (i % 2 == 0) std::this_thread::sleep_for(30ms);
        listener.stop();
        EXPECT_FALSE(listener.running());
        // Whatever was queued before the stop is dropped.
        EXPECT_FALSE(poster.dispatchNext(0ms)) << "a text of a stopped listener was delivered";
    }
    // Nothing is posted once stopped, however the clipboard changes.
    wlCopy(b, "after the last stop");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(0u, poster.size());
    // And a new start still listens.
    listener.start();
    std::this_thread::sleep_for(50ms);
    wlCopy(b, "listening again");
    EXPECT_EQ(U"listening again", poster.dispatchNext(2s).value_or(U"<nothing>"));
    listener.stop();
}
