#pragma once
// The tray icon: the listening state in the program's two icons, 开始/停止 through the
// toolbar's own commands, showing the window, quitting through its close sequence, and a
// short notice of a capture made while the window is minimised or hidden.
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace quenlor {

class main;

// Shows a hidden or minimised window, raises it and gives it the focus.
void raiseWindow(QWidget& window);

class Tray : public QObject {
    Q_OBJECT
public:
    // Shows a notice; by default the tray icon's own balloon message.
    using Notifier = std::function<void(const QString& title, const QString& message)>;

    // The icon is made and shown when the desktop has a tray (or when forced by a test);
    // with watchTray it is made in any case and follows a tray that appears or goes
    // later. The menu and the notices work either way.
    explicit Tray(main& window, bool forceMenu = false, QObject* parent = nullptr, bool watchTray = false);
    // How often the tray's presence is looked at.
    static constexpr int TRAY_POLL = 2000;
    ~Tray() override;

    static bool available();

    QMenu* menu() const { return menu_; }
    QAction* toggleAction() const { return toggle_; }
    QAction* showAction() const { return show_; }
    QAction* quitAction() const { return quit_; }
    QSystemTrayIcon* icon() const { return icon_; }
    void setNotifier(Notifier n) { notifier_ = std::move(n); }

    // Follows the window: icon, tooltip and the toggle's label.
    void refresh();
    // Brings the window up and gives it the focus.
    void showWindow();

private:
    void onCaptured(const QString& message);
    void followTray();
    bool trayShown_ = false;

    main& window_;
    QMenu* menu_ = nullptr;
    QAction* toggle_ = nullptr;
    QAction* show_ = nullptr;
    QAction* quit_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
    Notifier notifier_;
};

} // namespace quenlor
