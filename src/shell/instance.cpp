#include "shell/instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QCryptographicHash>
#else
#include <unistd.h>
#endif

namespace quenlor {

namespace {
const QByteArray kRequest = "raise\n";
const QByteArray kAnswer = "ok\n";
} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent) : QObject(parent), name_(std::move(serverName)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close(); // removes the socket file
}

QString SingleInstance::defaultServerName() {
#ifdef Q_OS_WIN
    // Windows pipe names are per session already; the user name keeps them per user.
    const QByteArray user = qgetenv("USERNAME");
    return QStringLiteral("quenlor-") +
           QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha1).toHex().left(12));
#else
    // One program per user and display: a start on another display (another seat, a
    // virtual display) cannot raise a window here, so it runs on its own.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    QString tag;
    for (QChar c : display) tag += c.isLetterOrNumber() ? c : QLatin1Char('_');
    if (!tag.isEmpty()) tag.prepend(QLatin1Char('-'));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(QStringLiteral("quenlor%1.socket").arg(tag));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("quenlor-%1%2.socket").arg(getuid()).arg(tag));
#endif
}

bool SingleInstance::askRunning(int timeoutMs, bool& answered) {
    answered = false;
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs)) return false; // nobody listens (or no socket at all)
    socket.write(kRequest);
    socket.waitForBytesWritten(timeoutMs);
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs)) reply += socket.readAll();
    answered = reply == kAnswer;
    socket.disconnectFromServer();
    return true;
}

SingleInstance::Outcome SingleInstance::claim(int timeoutMs) {
    QLockFile lock(name_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(timeoutMs + 1000);

    bool answered = false;
    if (askRunning(timeoutMs, answered)) return answered ? Outcome::HandedOver : Outcome::NoAnswer;

    // Nobody answered the socket: a file left by a start that crashed is removed.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!server_->listen(name_)) {
        error_ = server_->errorString();
        delete server_;
        server_ = nullptr;
        return Outcome::Failed;
    }
    if (locked) lock.unlock();
    return Outcome::First;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Each connection sends one short request line; anything else is dropped.
        auto handle = [this, socket] {
            const QByteArray got = socket->property("request").toByteArray() + socket->read(64);
            if (!got.contains('\n')) {
                if (got.size() >= kRequest.size())
                    socket->abort();
                else
                    socket->setProperty("request", got);
                return;
            }
            if (got == kRequest) {
                socket->write(kAnswer);
                socket->flush();
                emit raiseRequested();
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        if (socket->bytesAvailable() > 0) handle();
    }
}

} // namespace quenlor
