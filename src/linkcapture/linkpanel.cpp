#include "linkcapture/linkpanel.h"

namespace quenlor {

LinkPanel::LinkPanel(Host& host, QWidget* parent) : QWidget(parent), host_(host) {}
int LinkPanel::rowCount() const { return 0; }
std::vector<linkcapture::LinkRow> LinkPanel::rows() const { return {}; }
bool LinkPanel::captureLinks(const std::u32string&, const transform::StageOptions&, transform::StageReport*) {
    return true;
}
void LinkPanel::clearAll() {}
void LinkPanel::loadRules() {}
void LinkPanel::showSelectedRule() {}
void LinkPanel::applyOptions(const settings::Options&) {}
void LinkPanel::collectOptions(settings::Options&) const {}

} // namespace quenlor
