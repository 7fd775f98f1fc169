#include "shell/mainwindow.h"

#include "ui/asker.h"
#include "ui/constant.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quenlor {

struct main::Impl {
    DialogAsker asker;
};

main::main(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    setWindowTitle(QStringLiteral("Quenlor    ——V1.0.0 "));
    setFixedSize(constant::INT_MAIN_WINDOW_WIDTH, constant::INT_MAIN_WINDOW_HEIGHT);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Quenlor")));
}

main::~main() = default;

void main::setStatusContent(const QString&, QWidget*, const QString&, bool) {}
void main::createToolTip(QWidget*, const QString&) {}
Asker& main::asker() { return d->asker; }
std::filesystem::path main::programFolder() const { return constant::STR_SELF_PATH(); }
int main::tipTime() const { return 8; }
bool main::isEditableTextBox() const { return false; }
bool main::isAutoSave() const { return true; }
std::string main::strCode() const { return "UTF-8"; }
bool main::writeClipboard(const std::u32string&) { return false; }
bool main::isListening() const { return false; }
void main::stop(int) {}

} // namespace quenlor
