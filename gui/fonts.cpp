// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/fonts.h"

#include <QStringList>

namespace ui {

void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               QStringList() << QStringLiteral("Liberation Sans")
                                             << QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               QStringList() << QStringLiteral("Liberation Mono")
                                             << QStringLiteral("DejaVu Sans Mono"));
}

QFont pixelFont(const QString& family, int pixelHeight, bool bold) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleHint(family == QStringLiteral("Courier New") ? QFont::Monospace
                                                              : QFont::SansSerif);
    return font;
}

} // namespace ui
