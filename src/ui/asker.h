#pragma once
// Message boxes and file dialogs go through an Asker, so tests can answer them.
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

namespace quenlor {

enum class Answer { Yes, No, Cancel };

class Asker {
public:
    virtual ~Asker() = default;
    // A yes/no question; Cancel never comes back from it.
    virtual Answer askYesNo(QWidget* owner, const QString& title, const QString& text) = 0;
    virtual Answer askYesNoCancel(QWidget* owner, const QString& title, const QString& text) = 0;
    virtual void showError(QWidget* owner, const QString& title, const QString& text) = 0;
    virtual void showInfo(QWidget* owner, const QString& title, const QString& text) = 0;
    // A save-file dialog; empty text when cancelled. filters: "名称 (*.txt)" entries. A
    // suggested name with a folder (an absolute path) starts the dialog in that folder.
    virtual QString getSaveFileName(QWidget* owner, const QString& title, const QString& suggestedName,
                                    const QStringList& filters) = 0;
};

// The real dialogs (QMessageBox, QFileDialog).
class DialogAsker final : public Asker {
public:
    Answer askYesNo(QWidget* owner, const QString& title, const QString& text) override;
    Answer askYesNoCancel(QWidget* owner, const QString& title, const QString& text) override;
    void showError(QWidget* owner, const QString& title, const QString& text) override;
    void showInfo(QWidget* owner, const QString& title, const QString& text) override;
    QString getSaveFileName(QWidget* owner, const QString& title, const QString& suggestedName,
                            const QStringList& filters) override;
};

// The save dialog DialogAsker shows (not yet shown): the platform's own where it has one,
// else Qt's, with its sizes and dates written in the program's locale as the rest of it.
std::unique_ptr<QFileDialog> makeSaveDialog(QWidget* owner, const QString& title, const QString& suggestedName,
                                            const QStringList& filters);

// Scripted answers for tests; records every question.
class ScriptedAsker final : public Asker {
public:
    struct Asked {
        QString kind, title, text;
    };
    std::deque<Answer> answers;    // next answers; Yes when empty
    std::deque<QString> savePaths; // next save-dialog results; empty text when none
    std::vector<Asked> asked;
    struct SaveCall {
        QString title, suggestedName;
        QStringList filters;
    };
    std::vector<SaveCall> saveCalls;

    Answer askYesNo(QWidget*, const QString& title, const QString& text) override;
    Answer askYesNoCancel(QWidget*, const QString& title, const QString& text) override;
    void showError(QWidget*, const QString& title, const QString& text) override;
    void showInfo(QWidget*, const QString& title, const QString& text) override;
    QString getSaveFileName(QWidget*, const QString& title, const QString& suggestedName,
                            const QStringList& filters) override;

private:
    Answer next();
};

} // namespace quenlor
