#pragma once
// The session's end loses nothing: the window's close sequence runs when the desktop
// ends the session (the session manager's requests), on SIGTERM, SIGHUP and SIGINT, when
// the application quits, and, as a last resort, when the process exits because the
// display went away (Qt's X11 plugin calls exit on a broken connection; the Wayland
// plugin ends through a fatal message): the settings are collected from the window and
// stored before the process ends.
#include <QObject>

class QSocketNotifier;

namespace quenlor {

class main;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(main& window, QObject* parent = nullptr);
    ~SessionEnd() override;

private:
    void onSignal();

    main& window_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace quenlor
