#pragma once
// A main window stand-in for the text tab's tests: records status messages and
// clipboard writes, answers questions through a ScriptedAsker.
#include "ui/asker.h"
#include "ui/host.h"

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

namespace quenlor::test {

class TextFakeHost : public Host {
public:
    std::vector<QString> statuses;
    std::vector<std::u32string> clipboardWrites;
    ScriptedAsker scripted;
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    bool editable = false;
    bool clipboardWorks = true;
    std::string code = "UTF-8";
    int embeddedWidgets = 0;

    void setStatusContent(const QString& message, QWidget* embedded, const QString&, bool) override {
        statuses.push_back(message);
        if (embedded) {
            ++embeddedWidgets;
            delete embedded;
        }
    }
    void createToolTip(QWidget*, const QString&) override {}
    Asker& asker() override { return scripted; }
    std::filesystem::path programFolder() const override { return folder; }
    int tipTime() const override { return 8; }
    bool isEditableTextBox() const override { return editable; }
    bool isAutoSave() const override { return false; }
    std::string strCode() const override { return code; }
    bool writeClipboard(const std::u32string& text) override {
        if (!clipboardWorks) return false;
        clipboardWrites.push_back(text);
        return true;
    }
    bool isListening() const override { return false; }
    void stop(int) override {}

    QString lastStatus() const { return statuses.empty() ? QString() : statuses.back(); }
};

} // namespace quenlor::test
