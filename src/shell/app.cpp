// Entry point of the Quenlor window program.
#include "shell/chinese.h"
#include "shell/mainwindow.h"
#include "base/constant.h"
#include "ui/readme.h"

#include <QApplication>

int main(int argc, char** argv) {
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
