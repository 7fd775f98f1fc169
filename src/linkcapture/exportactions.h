#pragma once
// The export commands of the link tab and the text tab: save dialogs, writing, and the
// status message with its embedded " 打开 " button.
#include "linkcapture/linkrecord.h"

#include <QString>
#include <filesystem>
#include <vector>

class QWidget;

namespace quenlor {

class Host;

// kind 0 text file, 1 workbook, 2 web page; an empty path when the dialog was cancelled.
std::filesystem::path getExportFilepath(Host& host, QWidget* owner, int kind);
// The link tab's buttons "文本", "excel" and "HTML".
void export2Text(Host& host, QWidget* owner, const std::vector<linkcapture::LinkRow>& rows);
void saveExcelFile(Host& host, QWidget* owner, const std::vector<linkcapture::LinkRow>& rows);
void export2HTML(Host& host, QWidget* owner, const std::vector<linkcapture::LinkRow>& rows);
// The failure message of an export that could not write the file, naming the cause
// (publicMethods::lastWriteError()).
void showWriteFailure(Host& host, const std::filesystem::path& file);
// The success message naming the file, with the " 打开 " button that opens it.
void showSavedMessage(Host& host, const QString& message, const std::filesystem::path& file);

} // namespace quenlor
