// Entry point of the Quenlor window program.
#include "shell/mainwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quenlor::main window;
    window.show();
    return app.exec();
}
