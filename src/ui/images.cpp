#include "ui/images.h"

#include "ui/constant.h"

#include <QAbstractButton>
#include <QIcon>
#include <iostream>

namespace quenlor::publicMethods {

QPixmap loadImage(const QString& name, QWidget* widget, bool withText) {
    auto path = constant::imageFile(name.toStdString());
    QPixmap pix(QString::fromStdString(path.string()));
    if (pix.isNull()) {
        std::cout << "loadImage: cannot read " << path.string() << std::endl;
        return pix;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        b->setIcon(QIcon(pix));
        if (!withText) b->setText(QString());
    }
    return pix;
}

} // namespace quenlor::publicMethods
