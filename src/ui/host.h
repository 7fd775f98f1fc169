#pragma once
// What the panels and child windows need from the main window. The main window
// implements it; widget tests implement it with a small fake.
#include "base/programfolders.h"

#include <QString>
#include <filesystem>
#include <string>

class QWidget;
class QAbstractButton;
class QPixmap;

namespace quenlor {

class Asker;

class Host {
public:
    virtual ~Host() = default;

    // The status line (replaces the previous message unless append is set). An embedded
    // widget, when given, is placed after the message and followed by message2.
    virtual void setStatusContent(const QString& message, QWidget* embedded = nullptr,
                                  const QString& message2 = QString(), bool append = false) = 0;
    // Attaches a tooltip whose display time is the current tooltip time.
    virtual void createToolTip(QWidget* widget, const QString& text) = 0;
    virtual Asker& asker() = 0;
    // Where the program's data and resources are (decided at start-up).
    virtual const ProgramFolders& folders() const = 0;

    // Options (filled from the settings at start-up, changed by the settings dialog).
    virtual int tipTime() const = 0;
    virtual bool isEditableTextBox() const = 0;
    virtual bool isAutoSave() const = 0;
    virtual std::string strCode() const = 0;

    // Writes text to the clipboard, pausing listening around the write so that the
    // program's own copy is never captured.
    virtual bool writeClipboard(const std::u32string& text) = 0;
    // Listening state and stop (open-and-copy ends listening).
    virtual bool isListening() const = 0;
    virtual void stop(int info = 1) = 0;

    // The folder of the last export (empty when none is remembered); the save dialog
    // starts there, else in the data folder.
    virtual std::filesystem::path exportFolder() const { return {}; }
    virtual void setExportFolder(const std::filesystem::path&) {}
};

} // namespace quenlor
