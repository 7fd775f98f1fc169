// Entry point of the Quenlor window program.
#include "shell/chinese.h"
#include "shell/mainwindow.h"
#include "base/constant.h"
#include "ui/readme.h"

#include <QApplication>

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
    quenlor::shell::installChineseTranslations(app);
    quenlor::shell::installFontSubstitutions();

    // The start-up notice comes first; closing it must not end the program.
    app.setQuitOnLastWindowClosed(false);
    quenlor::showReadmeIfPresent(quenlor::constant::STR_SELF_PATH());
    app.setQuitOnLastWindowClosed(true);

    quenlor::main window;
    window.show();
    return app.exec();
}
