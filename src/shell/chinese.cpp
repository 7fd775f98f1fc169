#include "shell/chinese.h"
#include "base/diagnostics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <algorithm>
#include <cmath>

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
        diagnostics::Line() << "installChineseTranslations: qtbase_zh_CN not found in " << dir.toStdString();
        delete tr;
        return false;
    }
    app.installTranslator(tr);
    app.installTranslator(new FileTypeTexts(*tr, tr));
    return true;
}

QStringList orderChineseFamilies(std::vector<FamilyMetrics> families) {
    auto isSimSun = [](const QString& f) {
        return f.compare(QStringLiteral("SimSun"), Qt::CaseInsensitive) == 0 || f == QStringLiteral("宋体");
    };
    // SimSun's Latin letters and digits are half as wide as its Chinese characters: the
    // interface's fields, sized in digits, then hold what they held with SimSun.
    auto halfWidthLatin = [](const FamilyMetrics& m) {
        return m.ideograph > 0 && std::abs(2 * m.digit - m.ideograph) <= 0.06 * m.ideograph;
    };
    auto rank = [&](const FamilyMetrics& m) { return isSimSun(m.family) ? 0 : halfWidthLatin(m) ? 1 : 2; };
    std::stable_sort(families.begin(), families.end(), [&](const FamilyMetrics& a, const FamilyMetrics& b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        // Among the others, the narrower the average character the closer to SimSun.
        return ra == 2 && a.average < b.average;
    });
    QStringList out;
    for (const auto& m : families) out << m.family;
    return out;
}

QStringList installedCjkFamilies() {
    // Every family that writes Simplified Chinese, under the name the database gives it
    // (in a Chinese locale Windows lists many by their Chinese names: 文泉驿微米黑, 宋体).
    std::vector<FamilyMetrics> found;
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        // Windows' vertical variants ("@SimSun") and fonts of symbols only are not for text.
        if (family.startsWith(QLatin1Char('@')) || QFontDatabase::isPrivateFamily(family)) continue;
        QFont font(family);
        font.setPixelSize(48);
        const QFontMetricsF fm(font);
        found.push_back({family, fm.horizontalAdvance(QLatin1Char('0')), fm.horizontalAdvance(QChar(0x6C49)),
                         fm.averageCharWidth()});
    }
    return orderChineseFamilies(std::move(found));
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
