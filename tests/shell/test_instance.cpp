// The single-instance handshake: a second start hands over and ends, a socket left by a
// crash does not stop the next start, a stranger's bytes raise nothing.
#include "common/tempdir.h"
#include "fixture.h"
#include "shell/instance.h"

#include <QLocalSocket>
#include <cstring>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace quenlor;
using namespace quenlor::test;

namespace {

QString socketIn(const TempDir& dir) { return QString::fromStdString((dir / "q.socket").string()); }

// A later start runs in its own process; here in its own thread, while this thread runs
// the first instance's event loop.
SingleInstance::Outcome claimFromAnotherThread(const QString& name) {
    std::atomic<bool> done{false};
    SingleInstance::Outcome out{};
    std::thread t([&] {
        SingleInstance later(name);
        out = later.claim(2000);
        done = true;
    });
    spinUntil([&] { return done.load(); }, 10000);
    t.join();
    return out;
}

} // namespace

TEST(SingleInstance, SecondStartRaisesTheFirstAndEnds) {
    TempDir dir;
    SingleInstance first(socketIn(dir));
    int raised = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::First);

    EXPECT_EQ(claimFromAnotherThread(socketIn(dir)), SingleInstance::Outcome::HandedOver);
    spinUntil([&] { return raised == 1; });
    EXPECT_EQ(raised, 1);
    // And again: the server keeps listening after a hand-over.
    EXPECT_EQ(claimFromAnotherThread(socketIn(dir)), SingleInstance::Outcome::HandedOver);
    spinUntil([&] { return raised == 2; });
    EXPECT_EQ(raised, 2);
}

#ifndef _WIN32 // a Unix socket file; Windows pipes vanish with their server
TEST(SingleInstance, StaleSocketOfACrashedStartIsReplaced) {
    TempDir dir;
    // A socket file nobody listens on, as a killed program leaves it.
    const std::string path = (dir / "q.socket").string();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));

    SingleInstance next(socketIn(dir));
    int raised = 0;
    QObject::connect(&next, &SingleInstance::raiseRequested, [&] { ++raised; });
    EXPECT_EQ(next.claim(500), SingleInstance::Outcome::First);
    // It really listens now.
    EXPECT_EQ(claimFromAnotherThread(socketIn(dir)), SingleInstance::Outcome::HandedOver);
    spinUntil([&] { return raised == 1; });
    EXPECT_EQ(raised, 1);
}

#endif

TEST(SingleInstance, ClosingTheFirstLetsTheNextStartBeFirst) {
    TempDir dir;
    {
        SingleInstance first(socketIn(dir));
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::First);
    }
    SingleInstance next(socketIn(dir));
    EXPECT_EQ(next.claim(500), SingleInstance::Outcome::First);
}

TEST(SingleInstance, OtherBytesRaiseNothing) {
    TempDir dir;
    SingleInstance first(socketIn(dir));
    int raised = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::First);
    for (const QByteArray& junk : {QByteArray("hello\n"), QByteArray(4096, 'x'), QByteArray("rai")}) {
        QLocalSocket s;
        s.connectToServer(socketIn(dir));
        ASSERT_TRUE(s.waitForConnected(1000));
        s.write(junk);
        s.flush();
        spinFor(100);
        s.abort();
    }
    spinFor(100);
    EXPECT_EQ(raised, 0);
    // The server still answers a real request afterwards.
    EXPECT_EQ(claimFromAnotherThread(socketIn(dir)), SingleInstance::Outcome::HandedOver);
}

#ifndef _WIN32 // the Windows name is per user (USERNAME), the session keeps pipes apart
TEST(SingleInstance, DefaultNameIsPerUserAndDisplay) {
    const QByteArray oldDisplay = qgetenv("DISPLAY"), oldWayland = qgetenv("WAYLAND_DISPLAY"),
                     oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("DISPLAY", ":7");
    const QString seven = SingleInstance::defaultServerName();
    EXPECT_TRUE(seven.contains(QStringLiteral("quenlor-%1-_7.socket").arg(getuid()))) << seven.toStdString();
    qputenv("DISPLAY", ":8.0");
    EXPECT_NE(SingleInstance::defaultServerName(), seven);
    TempDir runtime;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
    EXPECT_EQ(SingleInstance::defaultServerName(), QString::fromStdString((runtime / "quenlor-_8_0.socket").string()));
    auto restore = [](const char* k, const QByteArray& v) { v.isNull() ? qunsetenv(k) : qputenv(k, v); };
    restore("DISPLAY", oldDisplay);
    restore("WAYLAND_DISPLAY", oldWayland);
    restore("XDG_RUNTIME_DIR", oldRuntime);
}
#endif
