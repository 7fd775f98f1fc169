#include "shell/chinese.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <iostream>

namespace quenlor::shell {

namespace {

// Qt 6 asks for the file types its file dialog shows ("Folder", "%1 File", "Drive", ...)
// in the context QAbstractFileIconProvider, which Qt's Chinese translations do not have
// yet: they hold the same texts under QFileDialog. This translator answers the one
// context from the other.
class FileTypeTexts final : public QTranslator {
public:
    FileTypeTexts(const QTranslator& qtbase, QObject* parent) : QTranslator(parent), qtbase_(qtbase) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        return qtbase_.translate("QFileDialog", source, nullptr, n);
    }

private:
    const QTranslator& qtbase_;
};

} // namespace

bool installChineseTranslations(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* tr = new QTranslator(&app);
    if (!tr->load(QStringLiteral("qtbase_zh_CN"), dir)) {
        std::cout << "installChineseTranslations: qtbase_zh_CN not found in " << dir.toStdString() << std::endl;
        delete tr;
        return false;
    }
    app.installTranslator(tr);
    app.installTranslator(new FileTypeTexts(*tr, tr));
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
    if (cjk.isEmpty()) std::cout << "installFontSubstitutions: no CJK font installed" << std::endl;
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
