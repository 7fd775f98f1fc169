// The X11 backend against a real client (xclip) on the test display. Skipped without
// a display.
#include "clipclients.h"
#include "queueposter.h"
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "base/strings.h"
#include "clipboard/x11backend.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;
using quenlor::test::commandOutput;
using quenlor::test::largeText;

namespace {

// The window that owns CLIPBOARD now, through a connection of its own.
class OwnerWatch {
public:
    OwnerWatch() : c_(xcb_connect(nullptr, nullptr)) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 9, "CLIPBOARD"), nullptr);
        atom_ = r ? r->atom : 0;
        std::free(r);
    }
    ~OwnerWatch() { xcb_disconnect(c_); }
    xcb_window_t owner() {
        auto* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom_), nullptr);
        xcb_window_t w = r ? r->owner : 0;
        std::free(r);
        return w;
    }
    // Waits until the owner is another window than before.
    bool waitForNewOwner(xcb_window_t before) {
        for (int i = 0; i < 400; ++i) {
            xcb_window_t now = owner();
            if (now != 0 && now != before) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

private:
    xcb_connection_t* c_;
    xcb_atom_t atom_ = 0;
};

// Copies bytes with xclip as the given target and waits until xclip owns CLIPBOARD.
void xclipIn(const std::string& bytes, const std::string& target = "UTF8_STRING") {
    OwnerWatch watch;
    xcb_window_t before = watch.owner();
    // xclip stays behind serving the copy: it must not hold this process's output open.
    std::string cmd = "xclip -selection clipboard -t '" + target + "' -i >/dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "w");
    ASSERT_TRUE(p);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), p));
    ASSERT_EQ(0, pclose(p));
    ASSERT_TRUE(watch.waitForNewOwner(before)) << "xclip did not take CLIPBOARD";
}

std::string xclipOut(const std::string& target = "UTF8_STRING") {
    return commandOutput("xclip -selection clipboard -o -t '" + target + "' 2>/dev/null");
}

using quenlor::test::QueuePoster;

// Starts the helper that owns CLIPBOARD (see x11_offer.cpp) and waits until it does.
FILE* startOffer(const std::string& args) {
    const char* offer = std::getenv("QUENLOR_X11_OFFER");
    if (!offer) return nullptr;
    std::string cmd = std::string("'") + offer + "' " + args + " 2>/dev/null";
    FILE* server = popen(cmd.c_str(), "r");
    if (server) setvbuf(server, nullptr, _IONBF, 0); // lines are waited for with poll()
    char line[32] = {};
    if (!server || !std::fgets(line, sizeof line, server) || std::string(line) != "ready\n") return nullptr;
    return server;
}

// Waits until the helper prints this line, skipping what it printed before; false when
// it does not within the limit.
bool waitLine(FILE* f, const std::string& want, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    std::string line;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fileno(f), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        int ch = std::fgetc(f);
        if (ch == EOF) return false;
        if (ch != '\n') {
            line += static_cast<char>(ch);
        } else if (line == want) {
            return true;
        } else {
            line.clear();
        }
    }
}

// Throws away what the helper printed so far.
void drainLines(FILE* f) {
    pollfd p{fileno(f), POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && std::fgetc(f) != EOF) {
    }
}

#define NEED_DISPLAY()                                                                                                 \
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";                             \
    auto backend = X11Backend::create();                                                                               \
    ASSERT_TRUE(backend) << "DISPLAY is set but cannot be reached";                                                    \
    Backend& b = *backend

} // namespace

TEST(X11Clipboard, ReadsTextCopiedByXclip) {
    NEED_DISPLAY();
    xclipIn("中文\r\nsecond line\r\n  indented\t");
    EXPECT_EQ(U"中文\r\nsecond line\r\n  indented\t", getClipboard(b));
    ASSERT_TRUE(b.open());
    std::vector<std::uint32_t> formats = b.formats();
    b.close();
    EXPECT_NE(formats.end(), std::find(formats.begin(), formats.end(), CF_UNICODETEXT));
    EXPECT_FALSE(HasHtml(b));
}

TEST(X11Clipboard, ReadsLargeTextThroughIncr) {
    NEED_DISPLAY();
    std::string big = largeText();
    xclipIn(big);
    EXPECT_TRUE(quenlor::text::toUtf8(getClipboard(b)) == big);
}

TEST(X11Clipboard, ReadsHtmlCopiedByXclipAsItsFragment) {
    NEED_DISPLAY();
    xclipIn("<p>段落 <b>粗体</b></p>", "text/html");
    EXPECT_TRUE(HasHtml(b));
    EXPECT_EQ(U"<p>段落 <b>粗体</b></p>", GetHtml(b).value_or(U"<none>"));
    EXPECT_EQ(U"<p>段落 <b>粗体</b></p>", getClipboardText(b, true));
}

TEST(X11Clipboard, WrittenTextIsServedToXclip) {
    NEED_DISPLAY();
    ASSERT_TRUE(setClipboard(b, U"你好\r\n世界"));
    EXPECT_EQ("你好\r\n世界", xclipOut());
    EXPECT_EQ("你好\r\n世界", xclipOut("text/plain;charset=utf-8"));
    std::string targets = xclipOut("TARGETS");
    for (const char* t : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "STRING"})
        EXPECT_NE(std::string::npos, targets.find(t)) << targets;
    // Read back on another thread while this one waits.
    std::u32string seen;
    std::thread([&] { seen = getClipboard(b); }).join();
    EXPECT_EQ(U"你好\r\n世界", seen);
    ASSERT_TRUE(setClipboard(b, U""));
    EXPECT_EQ("", xclipOut());
    EXPECT_EQ(U"", getClipboard(b));
}

TEST(X11Clipboard, LargeWrittenTextIsServedThroughIncr) {
    NEED_DISPLAY();
    std::string big = largeText();
    ASSERT_TRUE(setClipboard(b, quenlor::text::fromUtf8(big)));
    EXPECT_TRUE(xclipOut() == big);
}

TEST(X11Clipboard, WrittenHtmlIsServedAsTextHtml) {
    NEED_DISPLAY();
    ASSERT_TRUE(PutHtml(b, U"<i>斜体</i>"));
    EXPECT_NE(std::string::npos, xclipOut("text/html").find("<!--StartFragment--><i>斜体</i><!--EndFragment-->"));
    EXPECT_EQ(U"<i>斜体</i>", GetHtml(b).value_or(U"<none>"));
}

TEST(X11Clipboard, ListenerNoticesACopyWithinTwoPollIntervals) {
    NEED_DISPLAY();
    (void)b;
    xclipIn("before");
    auto listenerBackend = X11Backend::create();
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    const auto interval = 500ms;
    captureClipboard listener(*listenerBackend, poster, formatted, interval);
    listener.start();
    std::this_thread::sleep_for(interval); // the first read is done
    xclipIn("after 之后");
    auto copied = std::chrono::steady_clock::now();
    auto text = poster.dispatchNext(2 * interval);
    auto took = std::chrono::steady_clock::now() - copied;
    listener.stop();
    EXPECT_EQ(U"after 之后", text.value_or(U"<nothing within two intervals>"));
    std::cout << "noticed after " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

TEST(X11Clipboard, SecretContentIsNotDispatched) {
    NEED_DISPLAY();
    xclipIn("before");
    auto listenerBackend = X11Backend::create();
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*listenerBackend, poster, formatted, 20ms);
    listener.start();
    std::this_thread::sleep_for(100ms);

    FILE* server = startOffer("hunter2 x-kde-passwordManagerHint secret");
    ASSERT_TRUE(server) << "the offering client did not start";
    EXPECT_TRUE(b.isSecret());
    EXPECT_EQ(U"hunter2", getClipboard(b)); // "捕获" still reads it
    EXPECT_FALSE(poster.dispatchNext(500ms).has_value());

    xclipIn("after");
    EXPECT_EQ(0, pclose(server)); // the offer ends when xclip takes over
    EXPECT_FALSE(b.isSecret());
    EXPECT_EQ(U"after", poster.dispatchNext(2s).value_or(U"<nothing>"));
    listener.stop();
}

TEST(X11Clipboard, OwnerThatNeverAnswersFailsTheReadInTime) {
    NEED_DISPLAY();
    FILE* server = startOffer("--silent");
    ASSERT_TRUE(server) << "the silent owner did not start";
    ReadResult r = readClipboard(b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(U"", r.text);
    ASSERT_TRUE(b.open());
    EXPECT_FALSE(b.getUnicodeText().has_value());
    EXPECT_EQ(ERROR_TIMEOUT, b.lastError());
    b.close();
    EXPECT_FALSE(HasHtml(b));
    // A stop during such a read gives the read up at once (the stop wakes its wait)
    // instead of waiting for the owner's answer (up to 0.5 s) or the read's bound; the
    // limit sits between the two so that a loaded machine cannot fail a prompt stop.
    QueuePoster poster;
    std::atomic<bool> formatted{true};
    auto listenerBackend = X11Backend::create();
    captureClipboard listener(*listenerBackend, poster, formatted, 10ms);
    listener.start();
    std::this_thread::sleep_for(50ms);
    auto t0 = std::chrono::steady_clock::now();
    listener.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 400ms) << "the stop waited for the silent owner";
    EXPECT_FALSE(listener.running());
    EXPECT_FALSE(poster.dispatchNext(0ms).has_value());
    // Writing still works: the program takes the clipboard over.
    ASSERT_TRUE(setClipboard(b, U"taken over"));
    EXPECT_EQ(0, pclose(server));
    EXPECT_EQ("taken over", xclipOut());
}

// Owners that send slowly, without end or with a huge TARGETS list hold neither a read
// nor a stop. The bounds checked here are far above the targets (a read 1 s, a stop
// 0.5 s; bench/bench_clipboard measures them), so a loaded machine cannot fail them.
TEST(X11Clipboard, HostileOwnersHoldNeitherAReadNorAStop) {
    NEED_DISPLAY();
    struct Case {
        const char* id;
        const char* args;
        bool formatted; // the read asks for TARGETS first
        bool readOk;
        bool asks; // the owner tells when a read of the text reaches it
    };
    const Case cases[] = {
        {"trickling INCR", "--trickle 400", false, false, true},
        {"never-ending INCR", "--endless", false, false, true},
        {"200,000 TARGETS", "--targets 200000", true, true, false},
        {"200,000 TARGETS, plain read", "--targets 200000", false, true, false},
    };
    for (const Case& c : cases) {
        FILE* server = startOffer(c.args);
        ASSERT_TRUE(server) << c.id << ": the owner did not start";

        auto t0 = std::chrono::steady_clock::now();
        ReadResult r = readClipboardText(b, c.formatted);
        auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_LT(took, 5s) << c.id;
        EXPECT_EQ(c.readOk, r.ok) << c.id;
        if (c.readOk) {
            EXPECT_EQ(U"many targets", r.text) << c.id;
        }
        std::cout << c.id << ": read " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                  << " ms\n";

        // A stop while the listener's read is under way returns; nothing read is delivered.
        drainLines(server);
        auto listenerBackend = X11Backend::create();
        QueuePoster poster;
        std::atomic<bool> formatted{c.formatted};
        captureClipboard listener(*listenerBackend, poster, formatted, 20ms);
        listener.start();
        if (c.asks)
            EXPECT_TRUE(waitLine(server, "asked", 5s)) << c.id << ": the listener's read never came";
        else
            std::this_thread::sleep_for(50ms);
        t0 = std::chrono::steady_clock::now();
        listener.stop();
        took = std::chrono::steady_clock::now() - t0;
        EXPECT_LT(took, 2s) << c.id;
        EXPECT_FALSE(poster.dispatchNext(0ms)) << c.id;
        std::cout << c.id << ": stop " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                  << " ms\n";

        ASSERT_TRUE(setClipboard(b, U"taken over")) << c.id;
        EXPECT_EQ(0, pclose(server)) << c.id;
    }
}

// Ten copies made with xclip 20 ms apart all reach the dispatch, in order.
TEST(X11Clipboard, ListenerTakesTenCopiesTwentyMillisecondsApart) {
    NEED_DISPLAY();
    (void)b;
    xclipIn("before");
    auto listenerBackend = X11Backend::create();
    QueuePoster poster;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*listenerBackend, poster, formatted);
    listener.start();
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 10; ++i) {
        std::string text = "复制 " + std::to_string(i);
        // Nothing waits for xclip to own CLIPBOARD: the next copy follows 20 ms later.
        std::string cmd = "printf '%s' '" + text + "' | xclip -selection clipboard -i >/dev/null 2>&1";
        ASSERT_EQ(0, std::system(cmd.c_str()));
        std::this_thread::sleep_for(20ms);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(quenlor::text::fromUtf8("复制 " + std::to_string(i)), poster.dispatchNext(5s).value_or(U"<nothing>"));
    listener.stop();
}
