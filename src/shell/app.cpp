// Entry point of the Quenlor window program.
#include "base/constant.h"
#include "base/datafolder.h"
#include "shell/chinese.h"
#include "shell/instance.h"
#include "shell/mainwindow.h"
#include "shell/platformcheck.h"
#include "shell/sessionend.h"
#include "shell/tray.h"
#include "ui/readme.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
#ifdef Q_OS_LINUX
    // The window runs on X11, through XWayland in a Wayland session, unless the user names
    // a platform: it places itself and its tooltips on the screen, which Wayland does not
    // let a client do. The clipboard does not depend on it (Wayland's data-control or X11,
    // see the clipboard factory).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // A pure Wayland session without Qt's Wayland plugin: say what to install.
    if (const std::string why = quenlor::shell::missingPlatformMessage(quenlor::shell::currentPlatformFacts());
        !why.empty()) {
        std::cerr << why;
        return 1;
    }
#endif
    QApplication app(argc, argv);
    // The libraries' diagnostics go to Qt's message log: standard error, or the debugger's
    // output for a Windows program without a console.
    quenlor::diagnostics::setSink(
        [](std::string_view line) { qInfo().noquote() << QString::fromUtf8(line.data(), qsizetype(line.size())); });
    // The window class the desktop entry's StartupWMClass names.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quenlor.Quenlor"));
    quenlor::shell::installChineseTranslations(app);
    quenlor::shell::installFontSubstitutions();

    // One window program per user: a second start raises the first one's window.
    quenlor::SingleInstance instance;
    switch (instance.claim()) {
    case quenlor::SingleInstance::Outcome::HandedOver: return 0;
    case quenlor::SingleInstance::Outcome::NoAnswer:
        quenlor::diagnostics::Line() << "main: another Quenlor is running but does not answer";
        return 1;
    case quenlor::SingleInstance::Outcome::Failed:
        quenlor::diagnostics::Line() << "main: no single-instance socket (" << instance.errorString().toStdString()
                                     << "); starting anyway";
        break;
    case quenlor::SingleInstance::Outcome::First: break;
    }

    // Where the data lives: beside the executable for a portable folder, in the user's
    // data folder for an installed program (which gets the shipped rules at first start).
    // On Windows that is %APPDATA%, as quenlor-cli takes it (Qt's generic data location
    // there is %LOCALAPPDATA%).
#ifdef Q_OS_WIN
    const QString userData;
#else
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    const quenlor::folders::FolderChoice folders = quenlor::folders::chooseFolders(
        quenlor::folders::currentFacts(quenlor::constant::STR_SELF_PATH(),
                                       std::filesystem::path(QDir::toNativeSeparators(userData).toStdU16String())));
    if (std::string why = quenlor::folders::installShippedDatabase(folders); !why.empty())
        quenlor::diagnostics::Line() << why;

    // The start-up notice comes first; closing it must not end the program.
    app.setQuitOnLastWindowClosed(false);
    quenlor::showReadmeIfPresent(folders.data);
    app.setQuitOnLastWindowClosed(true);

    quenlor::MainDeps deps;
    deps.folders = folders;
    quenlor::main window(std::move(deps));
    window.show();
    // The session's end, a signal or a lost display runs the close sequence first.
    quenlor::SessionEnd sessionEnd(window);
    QObject::connect(&instance, &quenlor::SingleInstance::raiseRequested, &window,
                     [&window] { quenlor::raiseWindow(window); });
    // The tray icon follows the desktop's tray: shown when one appears, gone when it goes.
    quenlor::Tray tray(window, false, nullptr, true);
    return app.exec();
}
