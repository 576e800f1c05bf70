// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/bevels.h"

#include "gui/tcolor.h"

#include <QPainter>

namespace ui {

namespace {

void frame(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void bevel(QPainter& painter, const QRect& r, BevelCut cut, const QPalette& palette) {
    const QColor light = toQColor(clBtnHighlight, palette);
    const QColor shadow = toQColor(clBtnShadow, palette);
    if (cut == BevelCut::Raised)
        frame(painter, r, light, shadow);
    else if (cut == BevelCut::Lowered)
        frame(painter, r, shadow, light);
}

} // namespace

BevelPanel::BevelPanel(BevelCut outer, BevelCut inner, QWidget* parent)
    : QWidget(parent), outer_(outer), inner_(inner) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void BevelPanel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

int BevelPanel::bevelWidth() const {
    return (outer_ != BevelCut::None) + (inner_ != BevelCut::None);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    for (BevelCut cut : {outer_, inner_}) {
        if (cut == BevelCut::None)
            continue;
        bevel(painter, r, cut, palette());
        r.adjust(1, 1, -1, -1);
    }
    if (!caption_.isEmpty()) {
        painter.setPen(toQColor(clWindowText, palette()));
        painter.drawText(r, Qt::AlignCenter, caption_);
    }
}

void BoxBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    bevel(painter, rect(), BevelCut::Lowered, palette());
}

} // namespace ui
