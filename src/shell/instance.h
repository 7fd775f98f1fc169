#pragma once
// One window program per user: the first start listens on a local socket; a later start
// asks it to raise its window and ends.
#include <QObject>
#include <QString>

class QLocalServer;

namespace quenlor {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The server name: a full socket path (tests pass their own), by default
    // defaultServerName().
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Per user and display: "quenlor-<display>.socket" in the user's runtime folder
    // ($XDG_RUNTIME_DIR) when there is one, else "quenlor-<user id>-<display>.socket" in
    // the temporary folder.
    static QString defaultServerName();

    enum class Outcome {
        First,      // no other instance: this one now listens for later starts
        HandedOver, // a running instance was asked to raise its window: end with 0
        NoAnswer,   // a running instance took the connection but did not answer
        Failed,     // the socket could not be made: run without the check
    };
    // Asks a running instance to raise its window, or becomes the running instance. A
    // socket file left by a crashed start (nobody listening) is removed. Starts that
    // race are serialised through a lock file beside the socket.
    Outcome claim(int timeoutMs = 2000);

    const QString& serverName() const { return name_; }
    QString errorString() const { return error_; }

signals:
    // A later start asked for the window.
    void raiseRequested();

private:
    bool askRunning(int timeoutMs, bool& answered);
    void onNewConnection();

    QString name_;
    QString error_;
    QLocalServer* server_ = nullptr;
};

} // namespace quenlor
