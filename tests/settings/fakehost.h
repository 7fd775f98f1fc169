#pragma once
// A small Host for the widget tests of the settings and rule windows: scripted answers,
// recorded status messages, options kept in place.
#include "settings/settingkeys.h"
#include "ui/asker.h"
#include "base/constant.h"
#include "ui/host.h"
#include "ui/tooltip.h"

#include <QStringList>

namespace quenlor::test {

class FakeHost : public Host {
public:
    ScriptedAsker scripted;
    settings::Options options;
    QStringList statuses;

    void setStatusContent(const QString& message, QWidget*, const QString& message2, bool) override {
        statuses << message + message2;
    }
    void createToolTip(QWidget* widget, const QString& text) override {
        quenlor::createToolTip(widget, text, [this] { return options.tipTime; });
    }
    Asker& asker() override { return scripted; }
    std::filesystem::path programFolder() const override { return constant::STR_SELF_PATH(); }
    int tipTime() const override { return options.tipTime; }
    bool isEditableTextBox() const override { return options.editEnable; }
    bool isAutoSave() const override { return options.autoSave; }
    std::string strCode() const override { return options.textCode; }
    bool writeClipboard(const std::u32string&) override { return true; }
    bool isListening() const override { return false; }
    void stop(int) override {}

    // The questions and boxes of one kind ("error", "yesnocancel", ...).
    std::vector<ScriptedAsker::Asked> asked(const QString& kind) const {
        std::vector<ScriptedAsker::Asked> out;
        for (const auto& a : scripted.asked)
            if (a.kind == kind) out.push_back(a);
        return out;
    }
};

} // namespace quenlor::test
