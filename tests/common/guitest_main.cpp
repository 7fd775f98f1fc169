// GoogleTest main for widget tests: a QApplication on the offscreen platform.
#include <QApplication>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Wine hands no QT_ variable to a Windows program: QUENLOR_QT_<name> stands for
    // QT_<name> (the platform, the scale factor).
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("QUENLOR_QT_")))
            qputenv(name.mid(8).toLatin1().constData(), env.value(name).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
