#pragma once
// A main window stand-in for the widget tests: records status messages, tooltips and
// clipboard writes, answers questions through a ScriptedAsker and reads its options from
// a settings::Options as the main window does.
#include "settings/settingkeys.h"
#include "ui/asker.h"
#include "ui/host.h"
#include "ui/tooltip.h"

#include <QMap>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quenlor::test {

class FakeHost : public Host {
public:
    struct Status {
        QString message;
        QString message2;
        bool append = false;
        bool embedded = false; // a widget came with the message
    };

    // No record files are saved unless a test asks for them.
    explicit FakeHost(const std::filesystem::path& programFolder = {})
        : programFolders(ProgramFolders::portable(programFolder)) {
        options.autoSave = false;
    }

    ProgramFolders programFolders;
    settings::Options options;
    ScriptedAsker scripted;
    std::vector<Status> statuses;
    // The widget of the latest status message (null when it had none); kept alive until
    // the next message, as the status line does.
    std::unique_ptr<QWidget> embedded;
    int embeddedWidgets = 0; // status messages that came with a widget, ever
    QMap<QWidget*, QString> tooltips;
    // Also attach the program's own tooltips to the widgets.
    bool attachTips = false;
    std::vector<std::u32string> clipboard;
    bool clipboardWorks = true;
    bool listening = false;
    int stops = 0;

    void setStatusContent(const QString& message, QWidget* widget, const QString& message2, bool append) override {
        statuses.push_back({message, message2, append, widget != nullptr});
        if (widget) ++embeddedWidgets;
        embedded.reset(widget);
    }
    void createToolTip(QWidget* widget, const QString& text) override {
        tooltips[widget] = text;
        if (attachTips) quenlor::createToolTip(widget, text, [this] { return options.tipTime; });
    }
    Asker& asker() override { return scripted; }
    const ProgramFolders& folders() const override { return programFolders; }
    int tipTime() const override { return options.tipTime; }
    bool isEditableTextBox() const override { return options.editEnable; }
    bool isAutoSave() const override { return options.autoSave; }
    std::string strCode() const override { return options.textCode; }
    bool writeClipboard(const std::u32string& text) override {
        if (!clipboardWorks) return false;
        clipboard.push_back(text);
        return true;
    }
    bool isListening() const override { return listening; }
    std::filesystem::path lastExportFolder;
    std::filesystem::path exportFolder() const override { return lastExportFolder; }
    void setExportFolder(const std::filesystem::path& folder) override { lastExportFolder = folder; }
    void stop(int info) override {
        ++stops;
        listening = false;
        if (info) statuses.push_back({QStringLiteral("已对系统剪切板@1停止监听@1！"), {}, false, false});
    }

    // The latest status message (empty when there is none).
    QString last() const { return statuses.empty() ? QString() : statuses.back().message; }
    // The questions and boxes of one kind ("error", "yesnocancel", ...).
    std::vector<ScriptedAsker::Asked> asked(const QString& kind) const {
        std::vector<ScriptedAsker::Asked> out;
        for (const auto& a : scripted.asked)
            if (a.kind == kind) out.push_back(a);
        return out;
    }
};

} // namespace quenlor::test
