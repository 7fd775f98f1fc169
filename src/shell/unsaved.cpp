// Captures that could not be saved: the cause named in the messages, record.txt following
// an undo, copies too large to capture, and the close prompt that offers a place elsewhere.
#include "base/outputcap.h"
#include "base/strings.h"
#include "linkcapture/export.h"
#include "linkcapture/exportactions.h"
#include "linkcapture/linkpanel.h"
#include "shell/mainwindow.h"
#include "textcapture/textpanel.h"
#include "ui/asker.h"
#include "base/diagnostics.h"

#include <iostream>

namespace quenlor {

namespace {

QString toQ(const std::u32string& s) { return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

QString main::writeCause(publicMethods::WriteError error) const {
    return toQ(publicMethods::writeErrorText(error, options_.textCode));
}

void main::noteSaved(int model, const linkcapture::AutoSaveReport& report) {
    if (report.written)
        unsaved_[model] = publicMethods::WriteError::None;
    else
        unsaved_[model] = report.error == publicMethods::WriteError::None ? publicMethods::WriteError::Other
                                                                          : report.error;
}

void main::saveAfterUndo() {
    if (!options_.autoSave) return;
    if (!textPanel_->isEmpty()) {
        autoSave(1);
        return;
    }
    // The only capture was taken back: a record of this run no longer holds it.
    const linkcapture::AutoSaveReport report = autoSaver_->saveEmptyText();
    noteSaved(1, report);
    if (!report.written)
        setStatusContent(QStringLiteral(" 无法写入“@2%1@2”（%2），@1自动保存失败！@1")
                             .arg(toQ(text::fromUtf8(report.file.filename().string())), writeCause(report.error)),
                         nullptr, QString(), true);
}

void main::refuseLargeCopy(std::size_t chars) {
    diagnostics::Line() << "dispatch: a copy of " << chars << " characters is too large to capture";
    // The copy's size rounded up, so that it reads as more than the bound.
    setStatusContent(QStringLiteral("@1已放弃本次捕获@1：剪切板中的文本有@2%1万@2字，超过了可以捕获的@2%2@2字！")
                         .arg((chars + 9999) / 10000)
                         .arg(toQ(text::OutputTooLarge::countText(MAX_CAPTURE_CHARS))));
}

bool main::offerUnsavedCaptures() {
    // A save held back for a burst of copies is tried first.
    flushAutoSave();
    for (int model : {1, 0}) {
        const bool holds = model == 1 ? !textPanel_->isEmpty() : linkPanel_->rowCount() > 0;
        if (unsaved_[model] == publicMethods::WriteError::None || !holds) continue;
        QString cause = writeCause(unsaved_[model]);
        for (;;) {
            const Answer answer = asker().askYesNoCancel(
                this, QStringLiteral("捕获内容未能保存"),
                QStringLiteral("%1未能自动保存（%2），关闭程序后将会丢失。\n是否另存到其他位置？")
                    .arg(model == 1 ? QStringLiteral("捕获到的文本") : QStringLiteral("捕获到的链接"), cause));
            if (answer == Answer::Cancel) return false;
            if (answer == Answer::No) break;
            const std::filesystem::path path = getExportFilepath(*this, this, model == 1 ? 0 : 1);
            if (path.empty()) continue;
            const bool saved = model == 1
                                   ? publicMethods::saveTextFile(path, textPanel_->collectedText(), options_.textCode)
                                   : linkcapture::saveLinksWorkbook(path, linkPanel_->rows());
            if (saved) {
                unsaved_[model] = publicMethods::WriteError::None;
                break;
            }
            cause = writeCause(publicMethods::lastWriteError());
            asker().showError(
                this, QStringLiteral("保存失败"),
                QStringLiteral("无法写入“%1”（%2）。").arg(QString::fromStdU16String(path.u16string()), cause));
        }
    }
    return true;
}

} // namespace quenlor
