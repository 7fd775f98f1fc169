#include "ui/asker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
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

namespace {

// Qt's own file dialog writes file sizes and modification dates in the system's locale
// (English where the system has no Chinese one): here they follow the program's locale.
class LocalSizesAndDates final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // QFileSystemModel's columns: name, size, type, date modified.
        constexpr int sizeColumn = 1, dateColumn = 3;
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == sizeColumn && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            if (index.column() == dateColumn)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

std::unique_ptr<QFileDialog> makeSaveDialog(QWidget* owner, const QString& title, const QString& suggestedName,
                                            const QStringList& filters) {
    auto dlg = std::make_unique<QFileDialog>(owner, title);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setNameFilters(filters);
    // A suggested name with its folder: the dialog starts in that folder.
    const QFileInfo suggested(suggestedName);
    if (suggested.isAbsolute()) {
        dlg->setDirectory(suggested.absolutePath());
        dlg->selectFile(suggested.fileName());
    } else {
        dlg->selectFile(suggestedName);
    }
    dlg->setOption(QFileDialog::DontUseNativeDialog, false);
    dlg->setProxyModel(new LocalSizesAndDates(dlg.get())); // used by Qt's own dialog only
    dlg->setDefaultSuffix(QString());                      // no extension is added
    return dlg;
}

QString DialogAsker::getSaveFileName(QWidget* owner, const QString& title, const QString& suggestedName,
                                     const QStringList& filters) {
    const auto dlg = makeSaveDialog(owner, title, suggestedName, filters);
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty()) return {};
    return dlg->selectedFiles().first();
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
