// The Wayland backend against a real compositor (headless sway, started by
// wayland_session.sh) and real clients (wl-copy, wl-paste, and the offering helper
// wayland_offer.cpp): the conformance suite, then what only Wayland has. Skipped without
// WAYLAND_DISPLAY.
#include "base/strings.h"
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipboard/wayland/waylandbackend.h"
#include "clipclients.h"
#include "conformance.h"
#include "listenerlog.h"
#include "queueposter.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;
using namespace quenlor::test;

namespace {

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Copies bytes with wl-copy; returns once the compositor has announced the new selection
// to this process.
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

// Waits until the helper prints this line (false when it does not within the limit).
bool waitLine(FILE* f, const std::string& want) {
    char line[64];
    pollfd p{fileno(f), POLLIN, 0};
    while (poll(&p, 1, 30000) > 0 && std::fgets(line, sizeof line, f))
        if (std::string(line) == want + "\n") return true;
    return false;
}

struct WaylandPlatform {
    static constexpr bool readsWait = true;
    std::vector<FILE*> offers;
    ~WaylandPlatform() {
        if (offers.empty()) return;
        if (auto b = WaylandBackend::create()) wlCopy(*b, "end of the test");
        for (FILE* f : offers) pclose(f);
    }
    static std::string skipReason() {
        const char* display = std::getenv("WAYLAND_DISPLAY");
        if (!display || !*display) return "no WAYLAND_DISPLAY (run under wayland_session.sh)";
        if (!std::getenv("QUENLOR_WAYLAND_OFFER")) return "QUENLOR_WAYLAND_OFFER names no helper";
        return {};
    }
    std::unique_ptr<Backend> make() { return WaylandBackend::create(); }
    void offer(Backend& seen, const std::string& args) {
        FILE* f = startWaylandOffer(seen, args);
        ASSERT_TRUE(f) << "the offering helper did not start: " << args;
        offers.push_back(f);
    }
    void copyText(Backend& seen, const std::string& s) { wlCopy(seen, s); }
    void copyHtml(Backend& seen, const std::string& markup, const std::string& plain) {
        offer(seen, shellQuote(plain) + " text/html " + shellQuote(markup));
    }
    void copySecret(Backend& seen, const std::string& s) {
        offer(seen, shellQuote(s) + " x-kde-passwordManagerHint secret");
    }
    std::string pasteText() { return wlPaste(); }
    std::string pasteHtml() { return wlPaste("text/html"); }
    void stall(Backend& seen) { offer(seen, "--silent"); }
    void waitForStalledRead() {
        ASSERT_FALSE(offers.empty()) << "no stalled source";
        ASSERT_TRUE(waitLine(offers.back(), "asked")) << "no read reached the source";
    }
    void takeOver(Backend& b) {
        ASSERT_TRUE(setClipboard(b, U"taken over"));
        for (FILE* f : offers) EXPECT_EQ(0, pclose(f)) << "a helper did not give way";
        offers.clear();
    }
};

#define NEED_COMPOSITOR()                                                                                              \
    if (!WaylandPlatform::skipReason().empty()) GTEST_SKIP() << WaylandPlatform::skipReason();                         \
    auto backend = WaylandBackend::create();                                                                           \
    ASSERT_TRUE(backend) << "WAYLAND_DISPLAY is set but names no compositor with data-control";                        \
    Backend& b = *backend

} // namespace

namespace quenlor::test {
INSTANTIATE_TYPED_TEST_SUITE_P(Wayland, Conformance, WaylandPlatform);
} // namespace quenlor::test

TEST(WaylandClipboard, TheFactoryChoosesWaylandWhenDataControlIsOffered) {
    NEED_COMPOSITOR();
    (void)b;
    auto chosen = createBackend();
    EXPECT_NE(nullptr, dynamic_cast<WaylandBackend*>(chosen.get()));
    EXPECT_TRUE(chosen->isSystemClipboard());
    EXPECT_EQ(SessionNote::None, sessionNote());
}

TEST(WaylandClipboard, WrittenTextIsOfferedUnderEveryTextType) {
    NEED_COMPOSITOR();
    ASSERT_TRUE(setClipboard(b, U"你好\r\n世界"));
    for (const char* type : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"})
        EXPECT_EQ("你好\r\n世界", wlPaste(type)) << type;
}

TEST(WaylandClipboard, APasswordManagerHintOfAnotherValueIsNoSecret) {
    NEED_COMPOSITOR();
    FILE* server = startWaylandOffer(b, "visible x-kde-passwordManagerHint other");
    ASSERT_TRUE(server);
    EXPECT_FALSE(b.isSecret());
    ASSERT_TRUE(setClipboard(b, U"taken over"));
    EXPECT_EQ(0, pclose(server));
}

// A source that writes without end fails the read within its bound, and a stop during
// such a read gives it up at once.
TEST(WaylandClipboard, SourceThatNeverStopsWritingFailsTheRead) {
    NEED_COMPOSITOR();
    FILE* server = startWaylandOffer(b, "--endless");
    ASSERT_TRUE(server) << "the misbehaving source did not start";
    EXPECT_FALSE(readClipboard(b).ok);
    EXPECT_FALSE(readHtmlClipboard(b).ok);
    // The requests of those reads have been told; the next one is the listener's.
    pollfd p{fileno(server), POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && std::fgetc(server) != EOF) {
    }
    QueuePoster poster;
    ListenerLog log;
    std::atomic<bool> formatted{false};
    auto listenerBackend = WaylandBackend::create();
    captureClipboard listener(*listenerBackend, poster, formatted, 10ms);
    listener.setObserver(log.observer());
    listener.start();
    ASSERT_TRUE(waitLine(server, "asked"));
    listener.stop();
    ASSERT_TRUE(log.waitFor(ListenerEvent::FirstRead));
    EXPECT_TRUE(log.last(ListenerEvent::FirstRead).result.stopped) << "the stop waited for the read's bound";
    EXPECT_FALSE(poster.dispatchNext(0ms).has_value());
    ASSERT_TRUE(setClipboard(b, U"taken over"));
    EXPECT_EQ(0, pclose(server));
}

TEST(WaylandClipboard, StartStopCyclesLeaveNoRequestAfterTheStop) {
    NEED_COMPOSITOR();
    auto listenerBackend = WaylandBackend::create();
    QueuePoster poster;
    ListenerLog log;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*listenerBackend, poster, formatted, 10ms);
    listener.setObserver(log.observer());
    for (int i = 0; i < 20; ++i) {
        listener.start();
        // Every other cycle the stop comes after the copy was read.
        std::size_t reads = log.count(ListenerEvent::Read);
        wlCopy(b, "cycle " + std::to_string(i));
        if (i % 2 == 0) {
            ASSERT_TRUE(log.waitFor(ListenerEvent::Read, reads + 1));
        }
        listener.stop();
        EXPECT_FALSE(listener.running());
        // Whatever was queued before the stop is dropped.
        EXPECT_FALSE(poster.dispatchNext(0ms)) << "a text of a stopped listener was delivered";
    }
    // Nothing is read once stopped, however the clipboard changes.
    std::size_t events = log.events().size();
    wlCopy(b, "after the last stop");
    EXPECT_EQ(events, log.events().size());
    EXPECT_EQ(0u, poster.size());
    // And a new start still listens.
    std::size_t first = log.count(ListenerEvent::FirstRead);
    listener.start();
    ASSERT_TRUE(log.waitFor(ListenerEvent::FirstRead, first + 1));
    wlCopy(b, "listening again");
    EXPECT_EQ(U"listening again", poster.dispatchNext().value_or(U"<nothing>"));
    listener.stop();
}

// The selection is this client's own source until another client replaces it.
TEST(WaylandClipboard, TheProgramsOwnSourceIsRecognised) {
    NEED_COMPOSITOR();
    wlCopy(b, "another program's");
    EXPECT_FALSE(b.ownedByThisProcess());
    ASSERT_TRUE(setClipboard(b, U"本程序的"));
    EXPECT_TRUE(b.ownedByThisProcess());
    EXPECT_TRUE(WaylandBackend::create()->ownedByThisProcess()) << "another backend of the process";
    wlCopy(b, "another program's again");
    EXPECT_FALSE(b.ownedByThisProcess());
}
