// Entry point of the Quenlor window program.
#include "base/constant.h"
#include "base/datafolder.h"
#include "shell/chinese.h"
#include "shell/instance.h"
#include "shell/mainwindow.h"
#include "shell/tray.h"
#include "ui/readme.h"

#include <QApplication>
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
#endif
    QApplication app(argc, argv);
    // The window class the desktop entry's StartupWMClass names.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quenlor.Quenlor"));
    quenlor::shell::installChineseTranslations(app);
    quenlor::shell::installFontSubstitutions();

    // One window program per user: a second start raises the first one's window.
    quenlor::SingleInstance instance;
    switch (instance.claim()) {
    case quenlor::SingleInstance::Outcome::HandedOver: return 0;
    case quenlor::SingleInstance::Outcome::NoAnswer:
        std::cout << "main: another Quenlor is running but does not answer" << std::endl;
        return 1;
    case quenlor::SingleInstance::Outcome::Failed:
        std::cout << "main: no single-instance socket (" << instance.errorString().toStdString() << "); starting anyway"
                  << std::endl;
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
        std::cout << why << std::endl;

    // The start-up notice comes first; closing it must not end the program.
    app.setQuitOnLastWindowClosed(false);
    quenlor::showReadmeIfPresent(folders.data);
    app.setQuitOnLastWindowClosed(true);

    quenlor::MainDeps deps;
    deps.folders = folders;
    quenlor::main window(std::move(deps));
    window.show();
    QObject::connect(&instance, &quenlor::SingleInstance::raiseRequested, &window,
                     [&window] { quenlor::raiseWindow(window); });
    // Where the desktop has no tray, nothing changes.
    std::unique_ptr<quenlor::Tray> tray;
    if (quenlor::Tray::available()) tray = std::make_unique<quenlor::Tray>(window);
    return app.exec();
}
