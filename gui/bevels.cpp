// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/bevels.h"

#include "gui/tcolor.h"

#include <QPainter>
#include <qdrawutil.h>

namespace ui {

namespace {

// The shade primitives take their colours from a palette's light and dark roles; these are
// the desktop's button highlight and button shadow, active or not.
QPalette bevelColours(const QPalette& palette) {
    QPalette colours = palette;
    colours.setColor(QPalette::Light, toQColor(clBtnHighlight, palette));
    colours.setColor(QPalette::Dark, toQColor(clBtnShadow, palette));
    return colours;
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
    const QPalette colours = bevelColours(palette());
    QRect r = rect();
    for (BevelCut cut : {outer_, inner_}) {
        if (cut == BevelCut::None)
            continue;
        qDrawShadePanel(&painter, r, colours, cut == BevelCut::Lowered, 1);
        r.adjust(1, 1, -1, -1);
    }
    if (!caption_.isEmpty()) {
        painter.setPen(toQColor(clWindowText, palette()));
        painter.drawText(r, Qt::AlignCenter, caption_);
    }
}

void BoxBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), bevelColours(palette()), true, 1);
}

void TopLineBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A horizontal shade line of width 1 covers the row above its y and the row of its y; the
    // lower row stops two pixels short of the end point, so the line runs one pixel past the
    // right edge (clipped) to draw both rows across the whole width.
    qDrawShadeLine(&painter, 0, 1, width() + 1, 1, bevelColours(palette()), true, 1, 0);
}

} // namespace ui
