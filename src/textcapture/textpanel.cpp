#include "textcapture/textpanel.h"

namespace quenlor {

TextPanel::TextPanel(Host& host, QWidget* parent) : QWidget(parent), host_(host) {}
void TextPanel::captureText(const std::u32string&, const transform::StageOptions&, transform::StageReport*) {}
bool TextPanel::isEmpty() const { return true; }
void TextPanel::clearAll() {}
int TextPanel::textCounter() const { return 0; }
std::u32string TextPanel::collectedText() const { return {}; }
void TextPanel::setEditable(bool) {}
void TextPanel::applyOptions(const settings::Options&) {}
void TextPanel::collectOptions(settings::Options&) const {}

} // namespace quenlor
