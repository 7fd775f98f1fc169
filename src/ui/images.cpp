#include "ui/images.h"

#include "base/programfolders.h"
#include "base/diagnostics.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// The resource file is compiled into a static library; nothing else refers to it, so
// it is registered explicitly before first use.
static void initBuiltinResources() { Q_INIT_RESOURCE(resources); }

namespace quenlor::publicMethods {

namespace {

QString imagePath(const ProgramFolders& folders, const QString& name) {
    return QString::fromStdU16String(folders.image(name.toStdString()).u16string());
}

// The largest picture of the file (an ICO holds several sizes).
QImage readLargest(const QString& path) {
    QImageReader reader(path);
    QImage best;
    int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage img = reader.read();
        if (!img.isNull() && (best.isNull() || img.width() * img.height() > best.width() * best.height())) best = img;
    }
    return best;
}

} // namespace

QPixmap loadImage(const ProgramFolders& folders, const QString& name, QWidget* widget, bool withText) {
    QString path = imagePath(folders, name);
    QImage img = readLargest(path);
    if (img.isNull()) {
        diagnostics::Line() << "loadImage: cannot read image " << path.toStdString();
        return {};
    }
    QPixmap pix = QPixmap::fromImage(img);
    if (auto* tb = qobject_cast<QToolButton*>(widget)) {
        tb->setIcon(QIcon(pix));
        tb->setIconSize(pix.size());
        tb->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    } else if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        b->setIcon(QIcon(pix));
        b->setIconSize(pix.size());
        if (!withText) {
            // Image alone; the label stays reachable for accessibility tools.
            if (b->accessibleName().isEmpty()) b->setAccessibleName(b->text());
            b->setText(QString());
        }
    } else if (auto* l = qobject_cast<QLabel*>(widget)) {
        l->setPixmap(pix);
    }
    return pix;
}

QIcon loadIcon(const ProgramFolders& folders, const QString& name) {
    QString path = imagePath(folders, name);
    QIcon icon(path);
    if (icon.availableSizes().isEmpty() && readLargest(path).isNull()) {
        diagnostics::Line() << "loadIcon: cannot read image " << path.toStdString();
        return {};
    }
    return icon;
}

QIcon builtinIcon() {
    static const bool registered = (initBuiltinResources(), true);
    (void)registered;
    QIcon icon(QString::fromLatin1(BUILTIN_ICON_PATH));
    if (icon.availableSizes().isEmpty()) {
        diagnostics::Line() << "builtinIcon: the built-in icon is not available";
        return {};
    }
    return icon;
}

} // namespace quenlor::publicMethods
