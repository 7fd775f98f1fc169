#pragma once
// Images of the images folder and the built-in images.
#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

namespace quenlor {
struct ProgramFolders;
}

namespace quenlor::publicMethods {

// Reads the named file from the images folder of the program's resources (PNG or ICO; of an ICO the largest
// picture). When a widget is given the image becomes its image: image only, or to the
// left of its text when withText is set (buttons and labels). A null pixmap when the
// file cannot be read (a diagnostic line is printed); the widget then keeps its text.
QPixmap loadImage(const ProgramFolders& folders, const QString& name, QWidget* widget = nullptr, bool withText = false);

// The same file as an icon with every picture it holds (window icons); null when the
// file cannot be read.
QIcon loadIcon(const ProgramFolders& folders, const QString& name);

// The program's built-in icon (a Qt resource, also shown by the About window).
QIcon builtinIcon();
inline constexpr const char* BUILTIN_ICON_PATH = ":/quenlor/quenlor.ico";

} // namespace quenlor::publicMethods
