// GoogleTest main for widget tests: a QApplication on the offscreen platform.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef _WIN32
    // Fontconfig gives the Chinese family names a CJK font on Linux; on Windows the program
    // maps them itself (shell/chinese.cpp), to SimSun / YouYuan or, under Wine, to the
    // host's CJK font, and makes 宋体 9 the default. The widget tests measure text in the
    // same fonts.
    QStringList cjk{QStringLiteral("SimSun")};
    for (const QString& f : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")})
        if (QFontDatabase::families().contains(f, Qt::CaseInsensitive)) cjk << f;
    QFont::insertSubstitutions(QStringLiteral("宋体"), cjk);
    QFont::insertSubstitutions(QStringLiteral("幼圆"), QStringList{QStringLiteral("YouYuan")} + cjk);
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
