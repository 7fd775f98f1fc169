#include "shell/tray.h"
#include "shell/mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

namespace quenlor {

bool Tray::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

Tray::Tray(main& window, bool forceMenu, QObject* parent, bool watchTray) : QObject(parent), window_(window) {
    menu_ = new QMenu();
    toggle_ = menu_->addAction(QStringLiteral("开始"));
    show_ = menu_->addAction(QStringLiteral("显示窗口"));
    menu_->addSeparator();
    quit_ = menu_->addAction(QStringLiteral("退出"));

    // The same commands as the toolbar's buttons, so title, icon and status line follow.
    connect(toggle_, &QAction::triggered, this, [this] {
        QToolButton* b = window_.toolButton(window_.isListening() ? QStringLiteral("停止") : QStringLiteral("开始"));
        if (b) b->click();
        refresh();
    });
    connect(show_, &QAction::triggered, this, &Tray::showWindow);
    connect(quit_, &QAction::triggered, this, [this] {
        // The window's close sequence stores the settings and ends the program.
        window_.close();
        QCoreApplication::quit();
    });
    // The window's icon changes exactly when listening starts or stops.
    connect(&window_, &QWidget::windowIconChanged, this, &Tray::refresh);
    connect(&window_, &main::captured, this, &Tray::onCaptured);

    if (forceMenu || watchTray) {
        icon_ = new QSystemTrayIcon(this);
        icon_->setContextMenu(menu_);
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) showWindow();
        });
        notifier_ = [this](const QString& title, const QString& message) {
            icon_->showMessage(title, message, window_.windowIcon(), 5000);
        };
    }
    refresh();
    if (icon_) icon_->show();
    if (watchTray && icon_) {
        // The tray may come later (the panel started after the program) and go again. Qt's
        // X11 plugin follows the tray's manager selection for a shown icon; the poll makes
        // sure the icon is offered again whenever a tray has appeared.
        trayShown_ = available();
        auto* poll = new QTimer(this);
        poll->setInterval(TRAY_POLL);
        connect(poll, &QTimer::timeout, this, &Tray::followTray);
        poll->start();
    }
}

void Tray::followTray() {
    const bool now = available();
    if (now == trayShown_) return;
    trayShown_ = now;
    if (now) {
        icon_->hide();
        icon_->show();
    }
}

Tray::~Tray() { delete menu_; }

void Tray::refresh() {
    const bool listening = window_.isListening();
    toggle_->setText(listening ? QStringLiteral("停止") : QStringLiteral("开始"));
    if (!icon_) return;
    icon_->setIcon(window_.windowIcon());
    icon_->setToolTip(listening ? QStringLiteral("Quenlor【监听中】") : QStringLiteral("Quenlor"));
}

void raiseWindow(QWidget& window) {
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

void Tray::showWindow() { raiseWindow(window_); }

void Tray::onCaptured(const QString& message) {
    // Only when the user cannot see the status line.
    if (!window_.isMinimized() && window_.isVisible()) return;
    if (notifier_) notifier_(QStringLiteral("Quenlor"), message);
}

} // namespace quenlor
