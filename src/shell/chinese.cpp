#include "shell/chinese.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace quenlor::shell {

bool installChineseTranslations(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* tr = new QTranslator(&app);
    if (!tr->load(QStringLiteral("qtbase_zh_CN"), dir)) {
        diagnostics::Line() << "installChineseTranslations: qtbase_zh_CN not found in " << dir.toStdString();
        delete tr;
        return false;
    }
    app.installTranslator(tr);
    return true;
}

QStringList installedCjkFamilies() {
    static const char* candidates[] = {
        "WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono", "WenQuanYi Zen Hei", "Noto Sans CJK SC",
        "Noto Serif CJK SC",   "Source Han Sans SC",       "AR PL UMing CN",    "AR PL UKai CN",
        "Droid Sans Fallback", "Microsoft YaHei"};
    const QStringList families = QFontDatabase::families();
    QStringList out;
    for (const char* c : candidates) {
        QString name = QString::fromUtf8(c);
        if (families.contains(name, Qt::CaseInsensitive)) out << name;
    }
    return out;
}

void installFontSubstitutions() {
    const QStringList cjk = installedCjkFamilies();
    if (cjk.isEmpty()) diagnostics::Line() << "installFontSubstitutions: no CJK font installed";
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               QStringList{QStringLiteral("SimSun"), QStringLiteral("NSimSun")} + cjk);
    QFont::insertSubstitutions(QStringLiteral("幼圆"), QStringList{QStringLiteral("YouYuan")} + cjk);
#ifdef _WIN32
    // Windows' default dialog font is SimSun only on a Chinese system (and is a Latin
    // font under Wine): the interface's own default is 宋体 9 everywhere on Windows.
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
#endif
}

} // namespace quenlor::shell
