#include "shell/sessionend.h"

#include "settings/settingkeys.h"
#include "shell/mainwindow.h"
#include "base/diagnostics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSemaphore>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <csignal>
#include <unistd.h>
#endif

namespace quenlor {

namespace {

// The window whose settings the exit hook stores (null once it is gone or closed).
main* g_window = nullptr;
QtMessageHandler g_previousHandler = nullptr;
#ifndef _WIN32
int g_pipe[2] = {-1, -1};

// Only writes a byte: the close sequence runs on the GUI thread when the notifier reads it.
void onTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
#endif

// The process ends without the event loop returning (exit from a platform plugin): the
// widgets still stand, so the settings can still be collected and stored.
void storeAtExit() {
    if (g_window) g_window->storeSettings("exit");
}

// Qt's Wayland plugin ends the process with _exit right after one of these warnings when
// the compositor goes away or the connection fails: no exit hook runs after it.
bool isWaylandConnectionLost(QtMsgType type, const QString& message) {
    return type == QtWarningMsg && (message.startsWith(QLatin1String("The Wayland connection broke")) ||
                                    message.startsWith(QLatin1String("The Wayland connection experienced")));
}

// The last chance before the process ends: the settings are stored now, once, on the
// window's thread. Qt's Wayland plugin may see the broken connection on its event reader
// thread and on the window's thread at once: the reader asks the window's thread and
// waits (not for ever: that thread may itself be waiting for the reader); the window's
// thread stores at its own warning, or at the reader's request, whichever comes first.
std::atomic<bool> g_storedAtTheEnd{false};

void storeOnce(main& w, const char* when) {
    if (!g_storedAtTheEnd.exchange(true)) w.storeSettings(when);
}

void storeBeforeTheEnd(const char* when) {
    main* w = g_window;
    if (QThread::currentThread() == w->thread()) {
        storeOnce(*w, when);
        return;
    }
    auto stored = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        w,
        [w, when, stored] {
            storeOnce(*w, when);
            stored->release();
        },
        Qt::QueuedConnection);
    if (!stored->tryAcquire(1, 5000)) diagnostics::Line() << "quenlor: the settings could not be stored in time";
}

void fatalHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_window && (type == QtFatalMsg || isWaylandConnectionLost(type, message)))
        storeBeforeTheEnd(type == QtFatalMsg ? "fatal" : "display");
    if (g_previousHandler) g_previousHandler(type, context, message);
}

} // namespace

SessionEnd::SessionEnd(main& window, QObject* parent) : QObject(parent), window_(window) {
    g_window = &window_;
    // What storing uses is built before the exit hook is registered, so it is torn down after it.
    settings::defaults();
    settings::isReadKey(std::string());
    settings::textCodes();
    static bool registered = false;
    if (!registered) {
        registered = std::atexit(storeAtExit) == 0;
        g_previousHandler = qInstallMessageHandler(fatalHandler);
    }

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The desktop asks before it ends the session: store, without ending anything.
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { window_.storeSettings("session"); });
        connect(app, &QGuiApplication::saveStateRequest, this,
                [this](QSessionManager&) { window_.storeSettings("session"); });
    }
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { window_.colse(); });

#ifndef _WIN32
    if (g_pipe[0] < 0 && ::pipe(g_pipe) == 0) {
        for (int fd : g_pipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        for (int fd : g_pipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    if (g_pipe[0] >= 0) {
        notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { onSignal(); });
        struct sigaction sa {};
        sa.sa_handler = onTerminationSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
    }
#endif
}

SessionEnd::~SessionEnd() {
    if (g_window == &window_) g_window = nullptr;
}

void SessionEnd::onSignal() {
#ifndef _WIN32
    char buf[16];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
#endif
    diagnostics::Line() << "quenlor: ended by a signal; closing";
    // The window's own close: the listener ends, the settings are stored, the program ends.
    window_.close();
    QCoreApplication::quit();
}

} // namespace quenlor
