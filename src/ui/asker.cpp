#include "ui/asker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace quenlor {

Answer DialogAsker::askYesNo(QWidget* owner, const QString& title, const QString& text) {
    auto r = QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer DialogAsker::askYesNoCancel(QWidget* owner, const QString& title, const QString& text) {
    auto r = QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                   QMessageBox::Cancel);
    if (r == QMessageBox::Yes) return Answer::Yes;
    if (r == QMessageBox::No) return Answer::No;
    return Answer::Cancel;
}

void DialogAsker::showError(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox::critical(owner, title, text);
}

void DialogAsker::showInfo(QWidget* owner, const QString& title, const QString& text) {
    QMessageBox::information(owner, title, text);
}

QString DialogAsker::getSaveFileName(QWidget* owner, const QString& title, const QString& suggestedName,
                                     const QStringList& filters) {
    QFileDialog dlg(owner, title);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(filters);
    // A suggested name with its folder: the dialog starts in that folder.
    const QFileInfo suggested(suggestedName);
    if (suggested.isAbsolute()) {
        dlg.setDirectory(suggested.absolutePath());
        dlg.selectFile(suggested.fileName());
    } else {
        dlg.selectFile(suggestedName);
    }
    dlg.setOption(QFileDialog::DontUseNativeDialog, false);
    dlg.setDefaultSuffix(QString()); // no extension is added
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

Answer ScriptedAsker::next() {
    if (answers.empty()) return Answer::Yes;
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

Answer ScriptedAsker::askYesNo(QWidget*, const QString& title, const QString& text) {
    asked.push_back({"yesno", title, text});
    Answer a = next();
    return a == Answer::Cancel ? Answer::No : a;
}

Answer ScriptedAsker::askYesNoCancel(QWidget*, const QString& title, const QString& text) {
    asked.push_back({"yesnocancel", title, text});
    return next();
}

void ScriptedAsker::showError(QWidget*, const QString& title, const QString& text) {
    asked.push_back({"error", title, text});
}

void ScriptedAsker::showInfo(QWidget*, const QString& title, const QString& text) {
    asked.push_back({"info", title, text});
}

QString ScriptedAsker::getSaveFileName(QWidget*, const QString& title, const QString& suggestedName,
                                       const QStringList& filters) {
    saveCalls.push_back({title, suggestedName, filters});
    if (savePaths.empty()) return {};
    QString p = savePaths.front();
    savePaths.pop_front();
    return p;
}

} // namespace quenlor
