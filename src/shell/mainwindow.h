#pragma once
// The main window.
#include "ui/host.h"

#include <QWidget>
#include <memory>

namespace quenlor {

class main : public QWidget, public Host {
    Q_OBJECT
public:
    explicit main(QWidget* parent = nullptr);
    ~main() override;

    void setStatusContent(const QString& message, QWidget* embedded = nullptr, const QString& message2 = QString(),
                          bool append = false) override;
    void createToolTip(QWidget* widget, const QString& text) override;
    Asker& asker() override;
    std::filesystem::path programFolder() const override;
    int tipTime() const override;
    bool isEditableTextBox() const override;
    bool isAutoSave() const override;
    std::string strCode() const override;
    bool writeClipboard(const std::u32string& text) override;
    bool isListening() const override;
    void stop(int info = 1) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quenlor
