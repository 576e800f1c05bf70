// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/programicon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace ui {

QIcon programIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("ziruda"));
    return themed.isNull() ? builtInProgramIcon() : themed;
}

QIcon builtInProgramIcon() {
    QSvgRenderer drawing(QStringLiteral(":/ziruda/ziruda.svg"));
    QIcon icon;
    if (!drawing.isValid())
        return icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace ui
