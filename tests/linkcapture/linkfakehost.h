#pragma once
// A main window stand-in for the link tab's tests: records status messages, tooltips,
// clipboard writes and stops; questions go to a ScriptedAsker.
#include "ui/asker.h"
#include "ui/host.h"

#include <QString>
#include <map>
#include <vector>

namespace quenlor::test {

class LinkFakeHost final : public Host {
public:
    struct Status {
        QString message;
        bool append = false;
    };
    std::vector<Status> statuses;
    std::map<QWidget*, QString> tooltips;
    std::vector<std::u32string> clipboard;
    ScriptedAsker scripted;
    std::filesystem::path folder;
    bool listening = false;
    int stops = 0;

    void setStatusContent(const QString& message, QWidget*, const QString&, bool append) override {
        statuses.push_back({message, append});
    }
    void createToolTip(QWidget* w, const QString& text) override { tooltips[w] = text; }
    Asker& asker() override { return scripted; }
    std::filesystem::path programFolder() const override { return folder; }
    int tipTime() const override { return 8; }
    bool isEditableTextBox() const override { return false; }
    bool isAutoSave() const override { return false; }
    std::string strCode() const override { return "UTF-8"; }
    bool writeClipboard(const std::u32string& text) override {
        clipboard.push_back(text);
        return true;
    }
    bool isListening() const override { return listening; }
    void stop(int info) override {
        ++stops;
        listening = false;
        if (info) statuses.push_back({QStringLiteral("已对系统剪切板@1停止监听@1！"), false});
    }

    QString last() const { return statuses.empty() ? QString() : statuses.back().message; }
};

} // namespace quenlor::test
