// The protocol choice against the minimal compositor (wayland_fake_compositor.cpp), which
// offers ext-data-control-v1, wlr-data-control-unstable-v1, both or neither as
// QUENLOR_FAKE_OFFER says. With data-control: the protocol bound, and text, HTML and a
// secret's hint between this process and another client through it. Without: the X11
// clipboard stands in and start-up names the session.
#include "clipclients.h"
#include "listenerlog.h"
#include "queueposter.h"
#include "clipboard/access.h"
#include "clipboard/htmlclipboard.h"
#include "clipboard/listener.h"
#include "clipboard/wayland/waylandbackend.h"
#include "clipboard/wayland/waylandclient.h"
#include "clipboard/x11/x11backend.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace quenlor::clipboard;
using namespace std::chrono_literals;
using namespace quenlor::test;

namespace {

std::string offered() {
    const char* o = std::getenv("QUENLOR_FAKE_OFFER");
    return o ? o : "";
}

#define NEED_FAKE()                                                                                                    \
    if (offered().empty() || !std::getenv("WAYLAND_DISPLAY"))                                                          \
    GTEST_SKIP() << "run under clipboard_wayland_fake with QUENLOR_FAKE_OFFER"

// Another client reads the selection (quenlor-cli clipboard get).
std::string readByAnotherClient() {
    return commandOutput(std::string("'") + std::getenv("QUENLOR_CLI") + "' clipboard get 2>/dev/null");
}

} // namespace

TEST(WaylandProtocols, TheCurrentProtocolIsPreferredAndItsPredecessorServesAlone) {
    NEED_FAKE();
    if (offered() == "none") GTEST_SKIP() << "no data-control offered";
    auto client = wayland::Client::instance();
    ASSERT_TRUE(client);
    EXPECT_STREQ(offered() == "wlr" ? "wlr-data-control-unstable-v1" : "ext-data-control-v1", client->protocolName());
    EXPECT_NE(nullptr, dynamic_cast<WaylandBackend*>(createBackend().get()));
    EXPECT_EQ(SessionNote::None, sessionNote());
}

TEST(WaylandProtocols, TextHtmlAndSecretsPassBetweenClients) {
    NEED_FAKE();
    if (offered() == "none") GTEST_SKIP() << "no data-control offered";
    auto backend = WaylandBackend::create();
    ASSERT_TRUE(backend);
    Backend& b = *backend;

    ASSERT_TRUE(setClipboard(b, U"本程序写的 text"));
    EXPECT_EQ("本程序写的 text", readByAnotherClient());

    auto listenerBackend = WaylandBackend::create();
    quenlor::test::QueuePoster poster;
    quenlor::test::ListenerLog log;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*listenerBackend, poster, formatted, 100ms);
    listener.setObserver(log.observer());
    listener.start();
    ASSERT_TRUE(log.waitFor(ListenerEvent::FirstRead));

    FILE* server = startWaylandOffer(b, "'别的程序 other' text/html '<p>段 <b>粗</b></p>'");
    ASSERT_TRUE(server);
    EXPECT_EQ(U"别的程序 other", poster.dispatchNext(2s).value_or(U"<nothing>"));
    EXPECT_EQ(U"别的程序 other", getClipboard(b));
    EXPECT_TRUE(HasHtml(b));
    EXPECT_EQ(U"<p>段 <b>粗</b></p>", getClipboardText(b, true));
    EXPECT_FALSE(b.isSecret());

    const std::size_t reads = log.count(ListenerEvent::Read);
    FILE* secret = startWaylandOffer(b, "hunter2 x-kde-passwordManagerHint secret");
    ASSERT_TRUE(secret);
    EXPECT_EQ(0, pclose(server)) << "the first client's offer ends when it is replaced";
    EXPECT_TRUE(b.isSecret());
    ASSERT_TRUE(log.waitFor(ListenerEvent::Read, reads + 1));
    EXPECT_FALSE(log.last(ListenerEvent::Read).queued) << "a secret is not dispatched";
    listener.stop();
    ASSERT_TRUE(setClipboard(b, U"taken over"));
    EXPECT_EQ(0, pclose(secret));
}

TEST(WaylandProtocols, WithoutDataControlTheX11ClipboardStandsInAndTheSessionIsNamed) {
    NEED_FAKE();
    if (offered() != "none") GTEST_SKIP() << "data-control offered";
    EXPECT_EQ(nullptr, WaylandBackend::create());
    auto chosen = createBackend();
    if (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) {
        EXPECT_NE(nullptr, dynamic_cast<X11Backend*>(chosen.get()));
        EXPECT_EQ(SessionNote::WaylandWithoutDataControl, sessionNote());
    } else {
        EXPECT_FALSE(chosen->isSystemClipboard());
        EXPECT_EQ(SessionNote::None, sessionNote()) << "no XWayland either: nothing is watched to speak of";
    }
}

// Last: the compositor goes away under a running listener. Reads and writes fail at once
// with an error; the listener tells the loss and ends, and no empty text is dispatched.
TEST(WaylandProtocols, ACompositorThatGoesAwayFailsReadsAndHoldsNothingUp) {
    NEED_FAKE();
    if (offered() == "none") GTEST_SKIP() << "no data-control offered";
    auto backend = WaylandBackend::create();
    ASSERT_TRUE(backend);
    Backend& b = *backend;
    ASSERT_TRUE(setClipboard(b, U"before"));
    auto listenerBackend = WaylandBackend::create();
    quenlor::test::QueuePoster poster;
    quenlor::test::ListenerLog log;
    std::atomic<bool> formatted{false};
    captureClipboard listener(*listenerBackend, poster, formatted, 20ms);
    listener.setObserver(log.observer());
    listener.start();
    ASSERT_TRUE(log.waitFor(ListenerEvent::FirstRead));

    const char* compositor = std::getenv("QUENLOR_FAKE_COMPOSITOR_PID");
    ASSERT_TRUE(compositor);
    auto client = wayland::Client::existing();
    ASSERT_TRUE(client);
    ASSERT_EQ(0, kill(static_cast<pid_t>(std::atol(compositor)), SIGUSR1));
    // Each wait ends at a change, and the loss is one (the limit only keeps a compositor
    // that never goes from hanging the test).
    for (int i = 0; i < 100 && client->alive(); ++i)
        client->waitForChange(wayland::Client::changes(), 30s, [] { return false; });
    ASSERT_FALSE(client->alive()) << "the connection was not lost";
    client.reset();

    ReadResult r = readClipboard(b);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(setClipboard(b, U"after"));
    EXPECT_FALSE(b.open()) << "no compositor to open";
    EXPECT_EQ(ERROR_ACCESS_DENIED, b.lastError());
    // The listener tells the loss and ends; no empty text is dispatched.
    EXPECT_EQ(U"<connection lost>", poster.dispatchNext().value_or(U"<nothing>"));
    EXPECT_FALSE(listener.running());
    listener.stop();
    EXPECT_FALSE(poster.dispatchNext(0ms).has_value()) << "a lost connection is no new text";
}
