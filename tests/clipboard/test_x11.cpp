// The X11 backend against real clients on the test display: xclip, and the offering helper
// (x11_offer.cpp) for what xclip cannot offer. The conformance suite, then what only X11
// has: the written targets and hostile owners. Skipped without a display.
#include "base/strings.h"
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipboard/x11/x11backend.h"
#include "clipclients.h"
#include "conformance.h"
#include "listenerlog.h"
#include "queueposter.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;
using namespace quenlor::test;

namespace {

bool haveDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

// Copies bytes with xclip as the given target; returns once `seen` has been told that the
// owner changed (XFixes).
void xclipIn(Backend& seen, const std::string& bytes, const std::string& target = "UTF8_STRING") {
    std::uint64_t before = seen.sequenceNumber();
    // xclip stays behind serving the copy: it must not hold this process's output open.
    std::string cmd = "xclip -selection clipboard -t '" + target + "' -i >/dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "w");
    ASSERT_TRUE(p);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), p));
    ASSERT_EQ(0, pclose(p));
    ASSERT_TRUE(waitForSelection(seen, before)) << "xclip did not take CLIPBOARD";
}

std::string xclipOut(const std::string& target = "UTF8_STRING") {
    return commandOutput("xclip -selection clipboard -o -t '" + target + "' 2>/dev/null");
}

// Starts the helper that owns CLIPBOARD (see x11_offer.cpp); returns once it owns it and
// `seen` has been told.
FILE* startOffer(Backend& seen, const std::string& args) {
    const char* offer = std::getenv("QUENLOR_X11_OFFER");
    if (!offer) return nullptr;
    std::uint64_t before = seen.sequenceNumber();
    std::string cmd = std::string("'") + offer + "' " + args + " 2>/dev/null";
    FILE* server = popen(cmd.c_str(), "r");
    if (server) setvbuf(server, nullptr, _IONBF, 0); // lines are waited for with poll()
    char line[32] = {};
    if (!server || !std::fgets(line, sizeof line, server) || std::string(line) != "ready\n") return nullptr;
    return waitForSelection(seen, before) ? server : nullptr;
}

// Waits until the helper prints this line, skipping what it printed before; false when it
// does not within the limit (a helper that hangs).
bool waitLine(FILE* f, const std::string& want, std::chrono::milliseconds limit = 30s) {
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

// Ends helpers that still own CLIPBOARD: xclip takes it, and they give way.
void endOffers(std::vector<FILE*>& offers) {
    if (offers.empty()) return;
    auto b = X11Backend::create();
    if (b) xclipIn(*b, "end of the test");
    for (FILE* f : offers) pclose(f);
    offers.clear();
}

struct X11Platform {
    static constexpr bool readsWait = true;
    std::vector<FILE*> offers;
    ~X11Platform() { endOffers(offers); }
    static std::string skipReason() {
        if (!haveDisplay()) return "no DISPLAY";
        if (!std::getenv("QUENLOR_X11_OFFER")) return "QUENLOR_X11_OFFER names no helper";
        return {};
    }
    std::unique_ptr<Backend> make() { return X11Backend::create(); }
    void offer(Backend& seen, const std::string& args) {
        FILE* f = startOffer(seen, args);
        ASSERT_TRUE(f) << "the offering helper did not start: " << args;
        offers.push_back(f);
    }
    void copyText(Backend& seen, const std::string& s) {
        // xclip offers nothing for empty input: the helper copies the empty text.
        if (s.empty())
            offer(seen, "''");
        else
            xclipIn(seen, s);
    }
    void copyHtml(Backend& seen, const std::string& markup, const std::string& plain) {
        offer(seen, "'" + plain + "' text/html '" + markup + "'");
    }
    void copySecret(Backend& seen, const std::string& s) {
        offer(seen, "'" + s + "' x-kde-passwordManagerHint secret");
    }
    std::string pasteText() { return xclipOut(); }
    std::string pasteHtml() { return xclipOut("text/html"); }
    void stall(Backend& seen) { offer(seen, "--silent"); }
    void waitForStalledRead() {
        ASSERT_FALSE(offers.empty()) << "no stalled owner";
        ASSERT_TRUE(waitLine(offers.back(), "asked")) << "no read reached the owner";
    }
    void takeOver(Backend& b) {
        ASSERT_TRUE(setClipboard(b, U"taken over"));
        for (FILE* f : offers) EXPECT_EQ(0, pclose(f)) << "a helper did not give way";
        offers.clear();
    }
};

#define NEED_DISPLAY()                                                                                                 \
    if (!X11Platform::skipReason().empty()) GTEST_SKIP() << X11Platform::skipReason();                                 \
    auto backend = X11Backend::create();                                                                               \
    ASSERT_TRUE(backend) << "DISPLAY is set but cannot be reached";                                                    \
    Backend& b = *backend

} // namespace

namespace quenlor::test {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, Conformance, X11Platform);
} // namespace quenlor::test

TEST(X11Clipboard, WrittenTextIsOfferedUnderEveryTextTarget) {
    NEED_DISPLAY();
    ASSERT_TRUE(setClipboard(b, U"你好\r\n世界"));
    EXPECT_EQ("你好\r\n世界", xclipOut("text/plain;charset=utf-8"));
    std::string targets = xclipOut("TARGETS");
    for (const char* t : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "STRING"})
        EXPECT_NE(std::string::npos, targets.find(t)) << targets;
}

// Owners that send slowly, without end or with a huge TARGETS list hold neither a read
// nor a stop: the read ends (its bound) and a stop during it gives it up.
TEST(X11Clipboard, HostileOwnersHoldNeitherAReadNorAStop) {
    NEED_DISPLAY();
    struct Case {
        const char* id;
        const char* args;
        bool formatted; // the read asks for TARGETS first
        bool readOk;
        bool asks;                              // the owner tells when a read of the text reaches it
        const char32_t* text = U"many targets"; // what a read that succeeds gives
    };
    const Case cases[] = {
        {"trickling INCR", "--trickle 400", false, false, true},
        {"never-ending INCR", "--endless", false, false, true},
        {"200,000 TARGETS", "--targets 200000", true, true, false},
        {"200,000 TARGETS, plain read", "--targets 200000", false, true, false},
        // The text is sought in the whole list, past the first 1,000 the formats keep.
        {"1,500 TARGETS, the text after them", "--targets-last 1500", false, true, false},
        {"1,500 TARGETS, the HTML after them", "--targets-last 1500", true, true, false, U"<b>many targets</b>"},
    };
    for (const Case& c : cases) {
        FILE* server = startOffer(b, c.args);
        ASSERT_TRUE(server) << c.id << ": the owner did not start";
        ReadResult r = readClipboardText(b, c.formatted);
        EXPECT_EQ(c.readOk, r.ok) << c.id;
        if (c.readOk) {
            EXPECT_EQ(c.text, r.text) << c.id;
        }

        // A stop while the listener's read is under way returns; nothing read is delivered.
        drainLines(server);
        auto listenerBackend = X11Backend::create();
        QueuePoster poster;
        ListenerLog log;
        std::atomic<bool> formatted{c.formatted};
        captureClipboard listener(*listenerBackend, poster, formatted, 20ms);
        listener.setObserver(log.observer());
        listener.start();
        if (c.asks)
            EXPECT_TRUE(waitLine(server, "asked")) << c.id << ": the listener's read never came";
        else
            EXPECT_TRUE(log.waitFor(ListenerEvent::FirstRead)) << c.id;
        listener.stop();
        if (c.asks) {
            EXPECT_TRUE(log.last(ListenerEvent::FirstRead).result.stopped) << c.id << ": the stop waited for the owner";
        }
        EXPECT_FALSE(poster.dispatchNext(0ms)) << c.id;

        ASSERT_TRUE(setClipboard(b, U"taken over")) << c.id;
        EXPECT_EQ(0, pclose(server)) << c.id;
    }
}

// Ten copies made with xclip one after another, each as soon as the listener has read the
// one before, all reach the dispatch in order.
TEST(X11Clipboard, ListenerTakesTenXclipCopiesInOrder) {
    NEED_DISPLAY();
    xclipIn(b, "before");
    auto listenerBackend = X11Backend::create();
    QueuePoster poster;
    ListenerLog log;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*listenerBackend, poster, formatted);
    listener.setObserver(log.observer());
    listener.start();
    ASSERT_TRUE(log.waitFor(ListenerEvent::FirstRead));
    for (int i = 0; i < 10; ++i) {
        xclipIn(b, "复制 " + std::to_string(i));
        ASSERT_TRUE(log.waitForQueued(static_cast<std::size_t>(i) + 1)) << "copy " << i << " was not read";
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(quenlor::text::fromUtf8("复制 " + std::to_string(i)), poster.dispatchNext().value_or(U"<nothing>"));
    listener.stop();
}

// CLIPBOARD owned by any window of this process counts as the program's own: the owner
// thread's, and one made by another connection of the process (as Qt's windows are).
TEST(X11Clipboard, OwnersOfThisProcessAreRecognised) {
    NEED_DISPLAY();
    xclipIn(b, "xclip's");
    EXPECT_FALSE(b.ownedByThisProcess());
    ASSERT_TRUE(setClipboard(b, U"本程序的"));
    EXPECT_TRUE(b.ownedByThisProcess());

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, xcb_setup_roots_iterator(setup).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 9, "CLIPBOARD"), nullptr);
    ASSERT_TRUE(atom);
    std::uint64_t before = b.sequenceNumber();
    xcb_set_selection_owner(c, w, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    xcb_flush(c);
    ASSERT_TRUE(waitForSelection(b, before));
    EXPECT_TRUE(b.ownedByThisProcess()) << "a window of another connection of this process";
    xcb_disconnect(c);
    xclipIn(b, "xclip's again");
    EXPECT_FALSE(b.ownedByThisProcess());
}
