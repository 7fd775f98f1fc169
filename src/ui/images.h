#pragma once
// Images of the images folder and the built-in images.
#include <QPixmap>
#include <QString>

class QWidget;

namespace quenlor::publicMethods {

// Reads the named file from the images folder (PNG or ICO). When a widget is given the
// image becomes its image (image only, or to the left of its text when withText is set).
// A null pixmap when the file cannot be read (a diagnostic line is printed).
QPixmap loadImage(const QString& name, QWidget* widget = nullptr, bool withText = false);

} // namespace quenlor::publicMethods
