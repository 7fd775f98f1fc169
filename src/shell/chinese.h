#pragma once
// Chinese on every platform: Qt's own translations (standard buttons read 是/否/取消) and
// the Windows font names of the interface mapped to installed CJK families.
#include <QStringList>

class QCoreApplication;

namespace quenlor::shell {

// Loads qtbase_zh_CN from Qt's translations folder; false (with a diagnostic line) when
// it cannot be found.
bool installChineseTranslations(QCoreApplication& app);
// "宋体" → SimSun, NSimSun, then installed CJK families; "幼圆" → YouYuan, then the same.
// On Windows also the application's default font (宋体 9).
void installFontSubstitutions();
// The CJK families of the list of candidates that are installed, in order.
QStringList installedCjkFamilies();

} // namespace quenlor::shell
