#include "transform/stagepanel.h"

namespace quenlor {

StagePanel::StagePanel(Host& host, QWidget* parent) : QGroupBox(QStringLiteral("公共设置"), parent), host_(host) {}

transform::StageOptions StagePanel::snapshot() const { return {}; }

void StagePanel::recordLogs() {}
void StagePanel::applyOptions(const settings::Options&) {}
void StagePanel::collectOptions(settings::Options&) const {}

} // namespace quenlor
