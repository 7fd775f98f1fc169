#pragma once
// Chinese on every platform: Qt's own translations (standard buttons read 是/否/取消) and
// the Windows font names of the interface mapped to installed CJK families.
#include <QString>
#include <QStringList>
#include <vector>

class QCoreApplication;

namespace quenlor::shell {

// Loads qtbase_zh_CN from Qt's translations folder; false (with a diagnostic line) when
// it cannot be found.
bool installChineseTranslations(QCoreApplication& app);
// "宋体" → SimSun, NSimSun, then installed CJK families; "幼圆" → YouYuan, then the same.
// On Windows also the application's default font (宋体 9).
void installFontSubstitutions();
// The installed families that support Simplified Chinese (by the font database's writing
// systems, under any name), best first (orderChineseFamilies).
QStringList installedCjkFamilies();

// What the choice of a Chinese family looks at, in pixels at one size: a digit's advance,
// a Chinese character's and the average character's.
struct FamilyMetrics {
    QString family;
    double digit = 0;
    double ideograph = 0;
    double average = 0;
};
// SimSun first (by its English or Chinese name), then the fonts of SimSun's metrics (Latin
// half as wide as Chinese), then the others from the narrowest average character; ties keep
// their order.
QStringList orderChineseFamilies(std::vector<FamilyMetrics> families);

} // namespace quenlor::shell
