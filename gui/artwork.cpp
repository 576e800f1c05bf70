// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/artwork.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace ui {
namespace {

// Pictures are painted into a premultiplied image: it is the fastest raster format for QPainter
// and is exact about transparency whatever the platform's pixmap backend is.
QImage blankCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void startPainting(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

QFont letteringFont(bool italic) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(64); // outlines are scaled to fit afterwards; a big size keeps them smooth
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

// Lettering as an outline squeezed into `box` (width and height scaled separately), so its size
// does not depend on which of the fallback faces the system actually provides.
QPainterPath letteringIn(const QString& text, const QRectF& box, bool italic = false) {
    QPainterPath path;
    path.addText(0, 0, letteringFont(italic), text);
    const QRectF bounds = path.boundingRect();
    QTransform fit;
    fit.translate(box.left(), box.top());
    fit.scale(box.width() / bounds.width(), box.height() / bounds.height());
    fit.translate(-bounds.left(), -bounds.top());
    return fit.map(path);
}

QPolygonF octagon(QPointF centre, qreal flatRadius) {
    // Vertices sit at 22.5 degrees off the axes so that the top and bottom edges are flat.
    const qreal radius = flatRadius / std::cos(std::numbers::pi / 8);
    QPolygonF shape;
    for (int i = 0; i < 8; ++i) {
        const qreal angle = std::numbers::pi / 8 + i * std::numbers::pi / 4;
        shape << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return shape;
}

// A soft white gloss over the upper part of a shape, the way lit plastic and enamel look.
void paintShine(QPainter& painter, const QPainterPath& shape, qreal top, qreal bottom,
                int strength) {
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    QLinearGradient gloss(0, top, 0, bottom);
    gloss.setColorAt(0, QColor(255, 255, 255, strength));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(
        QRectF(shape.boundingRect().left(), top, shape.boundingRect().width(), bottom - top),
        gloss);
    painter.restore();
}

QPainterPath broomBristles() {
    // Narrow where the band gathers the straw, fanning out to a ragged sweeping edge.
    QPainterPath path;
    path.moveTo(-5, 2);
    path.lineTo(5, 2);
    path.cubicTo(7.5, 8, 12, 15, 12.3, 23);
    for (int i = 0; i < 13; ++i)
        path.lineTo(11 - i * (22.0 / 12), i % 2 == 0 ? 21.6 : 23.6);
    path.lineTo(-12.3, 23);
    path.cubicTo(-12, 15, -7.5, 8, -5, 2);
    path.closeSubpath();
    return path;
}

void paintBroomHandle(QPainter& painter) {
    const QRectF handle(-2.2, -26.2, 4.4, 26);
    QLinearGradient wood(handle.left(), 0, handle.right(), 0);
    wood.setColorAt(0.0, QColor(0x8a, 0x4b, 0x17));
    wood.setColorAt(0.35, QColor(0xf2, 0xc0, 0x7c));
    wood.setColorAt(0.6, QColor(0xd0, 0x8a, 0x40));
    wood.setColorAt(1.0, QColor(0x74, 0x3c, 0x10));
    painter.setPen(QPen(QColor(0x4a, 0x26, 0x08), 0.9));
    painter.setBrush(wood);
    painter.drawRoundedRect(handle, 2, 2);
    // Grain: two faint streaks along the handle.
    painter.setPen(QPen(QColor(0x8a, 0x50, 0x1c, 120), 0.5));
    painter.drawLine(QPointF(0.9, -22), QPointF(0.9, -12));
    painter.drawLine(QPointF(-0.4, -9), QPointF(-0.4, -2));
    // The hanging hole near the top.
    painter.setPen(QPen(QColor(0x4a, 0x26, 0x08), 0.7));
    painter.setBrush(QColor(0x3a, 0x1c, 0x06));
    painter.drawEllipse(QPointF(0, -23.3), 0.9, 0.9);
}

void paintBroomStraw(QPainter& painter) {
    const QPainterPath bristles = broomBristles();
    QLinearGradient straw(-11, 0, 11, 0);
    straw.setColorAt(0.0, QColor(0xc0, 0x8c, 0x22));
    straw.setColorAt(0.35, QColor(0xfa, 0xe0, 0x86));
    straw.setColorAt(0.7, QColor(0xe6, 0xb8, 0x4a));
    straw.setColorAt(1.0, QColor(0xa8, 0x74, 0x16));
    painter.setPen(Qt::NoPen);
    painter.setBrush(straw);
    painter.drawPath(bristles);

    // Individual straws fanning out from the band, alternating shadow and light.
    painter.save();
    painter.setClipPath(bristles);
    for (int i = -6; i <= 6; ++i) {
        const QColor colour =
            i % 2 == 0 ? QColor(0x9c, 0x6a, 0x12, 170) : QColor(0xff, 0xf0, 0xb0, 150);
        painter.setPen(QPen(colour, 0.7));
        painter.drawLine(QPointF(i * 0.75, 2), QPointF(i * 1.85, 25));
    }
    painter.restore();

    painter.setPen(QPen(QColor(0x6a, 0x44, 0x08), 0.9));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bristles);

    // A stitched row of twine part-way down keeps the straw flat.
    painter.save();
    painter.setClipPath(bristles);
    painter.setPen(QPen(QColor(0xb0, 0x18, 0x20), 1.3));
    QPainterPath twine;
    twine.moveTo(-9, 10.2);
    twine.quadTo(0, 11.6, 9, 10.2);
    painter.drawPath(twine);
    painter.restore();
}

void paintBroomBand(QPainter& painter) {
    const QRectF band(-6, -2.5, 12, 6);
    QLinearGradient red(0, band.top(), 0, band.bottom());
    red.setColorAt(0.0, QColor(0xff, 0x7a, 0x6e));
    red.setColorAt(0.35, QColor(0xe0, 0x22, 0x22));
    red.setColorAt(1.0, QColor(0x86, 0x08, 0x0c));
    painter.setPen(QPen(QColor(0x50, 0x04, 0x06), 0.9));
    painter.setBrush(red);
    painter.drawRoundedRect(band, 1.4, 1.4);
    painter.setPen(QPen(QColor(255, 255, 255, 140), 0.7));
    painter.drawLine(QPointF(-4.6, -1.3), QPointF(4.6, -1.3));
}

} // namespace

QPixmap broomPicture() {
    QImage image = blankCanvas(30, 52);
    QPainter painter(&image);
    startPainting(painter);
    // Leaning slightly, as a broom stands against a wall; the drawing is made upright around the
    // band and turned as a whole.
    painter.translate(16.6, 26.9);
    painter.rotate(9);
    paintBroomHandle(painter);
    paintBroomStraw(painter);
    paintBroomBand(painter);
    painter.end();
    return QPixmap::fromImage(image);
}

namespace {

void paintBinBody(QPainter& painter) {
    QPainterPath body;
    body.moveTo(4, 17);
    body.lineTo(34, 17);
    body.lineTo(31, 49);
    body.quadTo(19, 51.5, 7, 49);
    body.closeSubpath();

    QLinearGradient metal(4, 0, 34, 0);
    metal.setColorAt(0.0, QColor(0x5a, 0x64, 0x70));
    metal.setColorAt(0.18, QColor(0xb4, 0xbe, 0xca));
    metal.setColorAt(0.34, QColor(0xf6, 0xf9, 0xfc));
    metal.setColorAt(0.55, QColor(0xb8, 0xc2, 0xce));
    metal.setColorAt(0.85, QColor(0x7a, 0x86, 0x94));
    metal.setColorAt(1.0, QColor(0x4a, 0x52, 0x5e));
    painter.setPen(Qt::NoPen);
    painter.setBrush(metal);
    painter.drawPath(body);

    // Pressed ridges follow the taper: a shadow line with a lit edge beside it.
    painter.save();
    painter.setClipPath(body);
    for (int i = 1; i <= 5; ++i) {
        const qreal topX = 4 + i * 5.0;
        const qreal bottomX = 7 + i * 4.0;
        painter.setPen(QPen(QColor(0x3c, 0x44, 0x50, 150), 1.0));
        painter.drawLine(QPointF(topX, 21), QPointF(bottomX, 46.5));
        painter.setPen(QPen(QColor(255, 255, 255, 150), 0.8));
        painter.drawLine(QPointF(topX + 1.0, 21), QPointF(bottomX + 0.9, 46.5));
    }
    painter.restore();

    painter.setPen(QPen(QColor(0x26, 0x2c, 0x36), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(body);

    // Rolled rim at the foot.
    QLinearGradient foot(0, 46, 0, 50.5);
    foot.setColorAt(0, QColor(0xd0, 0xd8, 0xe0));
    foot.setColorAt(1, QColor(0x50, 0x58, 0x64));
    painter.setPen(QPen(QColor(0x26, 0x2c, 0x36), 0.9));
    painter.setBrush(foot);
    QPainterPath rim;
    rim.moveTo(6.6, 46.3);
    rim.quadTo(19, 48.2, 31.4, 46.3);
    rim.lineTo(31.1, 49.2);
    rim.quadTo(19, 51.6, 6.9, 49.2);
    rim.closeSubpath();
    painter.drawPath(rim);
}

void paintBinLid(QPainter& painter) {
    // The knob on top.
    QLinearGradient knobMetal(14, 0, 24, 0);
    knobMetal.setColorAt(0.0, QColor(0x4a, 0x52, 0x5e));
    knobMetal.setColorAt(0.4, QColor(0xf0, 0xf4, 0xf8));
    knobMetal.setColorAt(1.0, QColor(0x5a, 0x64, 0x70));
    QPainterPath knob;
    knob.moveTo(14.5, 9.5);
    knob.cubicTo(14.5, 2.5, 23.5, 2.5, 23.5, 9.5);
    knob.lineTo(21.3, 9.5);
    knob.cubicTo(21.3, 5.4, 16.7, 5.4, 16.7, 9.5);
    knob.closeSubpath();
    painter.setPen(QPen(QColor(0x26, 0x2c, 0x36), 0.9));
    painter.setBrush(knobMetal);
    painter.drawPath(knob);

    // The domed lid.
    QPainterPath dome;
    dome.moveTo(3, 14.5);
    dome.cubicTo(6, 7, 32, 7, 35, 14.5);
    dome.closeSubpath();
    QRadialGradient domeLight(QPointF(15, 8), 20);
    domeLight.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    domeLight.setColorAt(0.45, QColor(0xb8, 0xc2, 0xce));
    domeLight.setColorAt(1.0, QColor(0x5a, 0x64, 0x70));
    painter.setBrush(domeLight);
    painter.drawPath(dome);

    // The lid's rim, overhanging the body.
    const QRectF rim(1.5, 13.5, 35, 4.6);
    QLinearGradient rimMetal(rim.left(), 0, rim.right(), 0);
    rimMetal.setColorAt(0.0, QColor(0x50, 0x5a, 0x66));
    rimMetal.setColorAt(0.3, QColor(0xf4, 0xf7, 0xfa));
    rimMetal.setColorAt(0.6, QColor(0xa8, 0xb2, 0xbe));
    rimMetal.setColorAt(1.0, QColor(0x44, 0x4c, 0x58));
    painter.setBrush(rimMetal);
    painter.drawRoundedRect(rim, 2, 2);
    painter.setPen(QPen(QColor(255, 255, 255, 170), 0.7));
    painter.drawLine(QPointF(4, 14.6), QPointF(30, 14.6));
}

} // namespace

QPixmap wasteBinPicture() {
    QImage image = blankCanvas(38, 52);
    QPainter painter(&image);
    startPainting(painter);
    paintBinBody(painter);
    paintBinLid(painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap stopSignPicture() {
    QImage image = blankCanvas(56, 56);
    QPainter painter(&image);
    startPainting(painter);
    const QPointF centre(28, 28);

    // Dark edge, then the white border ring.
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.0));
    QLinearGradient ring(0, 0, 56, 56);
    ring.setColorAt(0, QColor(0xff, 0xff, 0xff));
    ring.setColorAt(1, QColor(0xc8, 0xc8, 0xc8));
    painter.setBrush(ring);
    painter.drawPolygon(octagon(centre, 27.3));

    // The red face, lit from the upper left.
    const QPolygonF face = octagon(centre, 23.6);
    QRadialGradient enamel(QPointF(20, 18), 38);
    enamel.setColorAt(0.0, QColor(0xff, 0x5a, 0x4a));
    enamel.setColorAt(0.45, QColor(0xdc, 0x14, 0x14));
    enamel.setColorAt(1.0, QColor(0x8c, 0x04, 0x08));
    painter.setPen(QPen(QColor(0x7a, 0x02, 0x06), 0.9));
    painter.setBrush(enamel);
    painter.drawPolygon(face);

    // Letters with a faint shadow so they stand off the enamel.
    const QPainterPath letters = letteringIn(QStringLiteral("STOP"), QRectF(10, 21.5, 36, 13));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x50, 0x00, 0x00, 150));
    painter.drawPath(letters.translated(0.8, 0.9));
    painter.setBrush(Qt::white);
    painter.drawPath(letters);

    QPainterPath faceShape;
    faceShape.addPolygon(face);
    paintShine(painter, faceShape, 4, 26, 90);
    painter.end();
    return QPixmap::fromImage(image);
}

namespace {

void paintMonitor(QPainter& painter) {
    const QColor outline(0x50, 0x4a, 0x38);

    // Stand: a neck and a flat foot.
    QLinearGradient plastic(0, 33, 0, 44);
    plastic.setColorAt(0, QColor(0xd4, 0xcb, 0xae));
    plastic.setColorAt(1, QColor(0x9a, 0x90, 0x72));
    painter.setPen(QPen(outline, 0.9));
    painter.setBrush(plastic);
    painter.drawRect(QRectF(17, 33, 10, 4));
    QPainterPath foot;
    foot.moveTo(10, 42.5);
    foot.lineTo(13, 37);
    foot.lineTo(31, 37);
    foot.lineTo(34, 42.5);
    foot.closeSubpath();
    QLinearGradient footLight(0, 37, 0, 42.5);
    footLight.setColorAt(0, QColor(0xf4, 0xee, 0xdc));
    footLight.setColorAt(1, QColor(0xa8, 0x9e, 0x80));
    painter.setBrush(footLight);
    painter.drawPath(foot);

    // Case.
    const QRectF body(2.5, 2.5, 39, 31.5);
    QLinearGradient casing(body.topLeft(), body.bottomRight());
    casing.setColorAt(0, QColor(0xfa, 0xf6, 0xea));
    casing.setColorAt(0.5, QColor(0xe0, 0xd8, 0xbe));
    casing.setColorAt(1, QColor(0xa8, 0x9e, 0x80));
    painter.setBrush(casing);
    painter.drawRoundedRect(body, 3, 3);

    // Recessed screen with the bezel's inner shadow.
    const QRectF screen(6.5, 6, 31, 23);
    painter.setPen(QPen(QColor(0x8a, 0x80, 0x64), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(screen.adjusted(-1, -1, 1, 1), 2, 2);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor(0x3a, 0x8a, 0xf0));
    glass.setColorAt(0.55, QColor(0x10, 0x44, 0xb8));
    glass.setColorAt(1, QColor(0x06, 0x1c, 0x64));
    painter.setPen(QPen(QColor(0x1a, 0x1a, 0x28), 0.9));
    painter.setBrush(glass);
    painter.drawRoundedRect(screen, 1.5, 1.5);

    // A little window on the desktop, to read as a working computer.
    painter.setPen(QPen(QColor(0x08, 0x18, 0x40), 0.6));
    painter.setBrush(QColor(0xe8, 0xe8, 0xe8));
    painter.drawRect(QRectF(10, 10, 15, 11));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x20, 0x90));
    painter.drawRect(QRectF(10.3, 10.3, 14.4, 2.6));
    painter.setBrush(QColor(0x90, 0x90, 0x90));
    for (int row = 0; row < 3; ++row)
        painter.drawRect(QRectF(11.5, 14.5 + row * 2, 9 - row * 2, 0.9));

    // Glass reflection across the upper left.
    QPainterPath glare;
    glare.moveTo(screen.left() + 1, screen.top() + 1);
    glare.lineTo(screen.left() + 19, screen.top() + 1);
    glare.quadTo(screen.left() + 10, screen.top() + 6, screen.left() + 1, screen.top() + 14);
    glare.closeSubpath();
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawPath(glare);

    // Power lamp.
    painter.setPen(QPen(QColor(0x10, 0x40, 0x10), 0.6));
    painter.setBrush(QColor(0x30, 0xe0, 0x30));
    painter.drawEllipse(QPointF(7, 31.2), 1.1, 1.1);
}

void paintScrewdriver(QPainter& painter) {
    // Drawn lying along the x axis, tip at the origin, handle to the right.
    const QColor outline(0x20, 0x20, 0x28);
    QLinearGradient steel(0, -1.6, 0, 1.6);
    steel.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
    steel.setColorAt(0.5, QColor(0xa0, 0xa8, 0xb4));
    steel.setColorAt(1, QColor(0x4c, 0x54, 0x60));
    painter.setPen(QPen(outline, 0.8));
    painter.setBrush(steel);
    QPainterPath shaft;
    shaft.moveTo(0, -0.8);
    shaft.lineTo(3, -1.6);
    shaft.lineTo(17, -1.6);
    shaft.lineTo(17, 1.6);
    shaft.lineTo(3, 1.6);
    shaft.lineTo(0, 0.8);
    shaft.closeSubpath();
    painter.drawPath(shaft);

    QLinearGradient ferrule(0, -2.5, 0, 2.5);
    ferrule.setColorAt(0, QColor(0xff, 0xf0, 0xa0));
    ferrule.setColorAt(0.5, QColor(0xc8, 0xa0, 0x30));
    ferrule.setColorAt(1, QColor(0x70, 0x50, 0x10));
    painter.setBrush(ferrule);
    painter.drawRect(QRectF(16.5, -2.5, 2.5, 5));

    const QRectF grip(18.5, -4, 14, 8);
    QLinearGradient plastic(0, grip.top(), 0, grip.bottom());
    plastic.setColorAt(0, QColor(0xff, 0xa0, 0x90));
    plastic.setColorAt(0.3, QColor(0xf0, 0x30, 0x20));
    plastic.setColorAt(1, QColor(0x80, 0x08, 0x04));
    painter.setBrush(plastic);
    painter.drawRoundedRect(grip, 3, 3);
    // Finger grooves along the grip.
    painter.setPen(QPen(QColor(0x60, 0x04, 0x02, 160), 0.7));
    painter.drawLine(QPointF(21.5, -1.1), QPointF(30.5, -1.1));
    painter.drawLine(QPointF(21.5, 1.6), QPointF(30.5, 1.6));
    painter.setPen(QPen(QColor(255, 255, 255, 150), 0.8));
    painter.drawLine(QPointF(20.5, -2.9), QPointF(30.5, -2.9));
}

} // namespace

QPixmap settingsPicture() {
    QImage image = blankCanvas(48, 48);
    QPainter painter(&image);
    startPainting(painter);
    paintMonitor(painter);
    // The screwdriver leans across the lower right corner of the screen, tip up and to the left.
    painter.translate(20.5, 20.5);
    painter.rotate(45);
    paintScrewdriver(painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap exitPicture() {
    QImage image = blankCanvas(52, 52);
    QPainter painter(&image);
    startPainting(painter);
    const QRectF box(2.5, 13.5, 46.5, 24);
    const QPainterPath word = letteringIn(QStringLiteral("EXIT"), box);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawPath(word.translated(1.6, 1.6));

    QLinearGradient red(0, box.top(), 0, box.bottom());
    red.setColorAt(0.0, QColor(0xff, 0x6a, 0x56));
    red.setColorAt(0.45, QColor(0xe8, 0x10, 0x10));
    red.setColorAt(1.0, QColor(0x90, 0x00, 0x04));
    painter.setPen(QPen(QColor(0x58, 0x00, 0x02), 1.0));
    painter.setBrush(red);
    painter.drawPath(word);
    paintShine(painter, word, box.top(), box.center().y(), 110);
    painter.end();
    return QPixmap::fromImage(image);
}

namespace {

// A four-pointed glint.
QPainterPath sparkle(QPointF centre, qreal radius) {
    const qreal waist = radius * 0.22;
    QPainterPath star;
    star.moveTo(centre + QPointF(0, -radius));
    star.quadTo(centre + QPointF(waist, -waist), centre + QPointF(radius, 0));
    star.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, radius));
    star.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-radius, 0));
    star.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -radius));
    return star;
}

void paintSparkle(QPainter& painter, QPointF centre, qreal radius) {
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, QColor(255, 255, 255, 255));
    glow.setColorAt(0.5, QColor(255, 250, 200, 230));
    glow.setColorAt(1, QColor(255, 220, 90, 120));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawPath(sparkle(centre, radius));
}

void paintSwoosh(QPainter& painter) {
    // A sweeping ribbon under the name: the trail of a broom across the floor.
    QPainterPath ribbon;
    ribbon.moveTo(8, 47);
    ribbon.cubicTo(60, 54.5, 130, 52, 190, 38);
    ribbon.cubicTo(130, 48, 70, 50.5, 8, 47);
    ribbon.closeSubpath();
    QLinearGradient fire(8, 0, 190, 0);
    fire.setColorAt(0, QColor(0xff, 0xd0, 0x30, 40));
    fire.setColorAt(0.4, QColor(0xff, 0x9a, 0x10));
    fire.setColorAt(1, QColor(0xe0, 0x20, 0x10));
    painter.setPen(QPen(QColor(0x90, 0x30, 0x00, 120), 0.6));
    painter.setBrush(fire);
    painter.drawPath(ribbon);
}

} // namespace

QPixmap bannerPicture() {
    QImage image = blankCanvas(197, 56);
    QPainter painter(&image);
    startPainting(painter);

    paintSwoosh(painter);

    const QRectF box(5, 10, 182, 32);
    const QPainterPath name = letteringIn(QStringLiteral("Super Trebo"), box, true);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x10, 0x30, 100));
    painter.drawPath(name.translated(2.2, 2.2));

    // A thick dark edge first, so the name keeps its shape on any background.
    painter.setPen(QPen(QColor(0x06, 0x1a, 0x5a), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(name);

    QLinearGradient blue(0, box.top(), 0, box.bottom());
    blue.setColorAt(0.0, QColor(0x9c, 0xe4, 0xff));
    blue.setColorAt(0.45, QColor(0x28, 0x8c, 0xf0));
    blue.setColorAt(0.55, QColor(0x10, 0x5c, 0xd0));
    blue.setColorAt(1.0, QColor(0x0a, 0x30, 0x98));
    painter.setPen(QPen(QColor(0xe8, 0xf6, 0xff), 0.8));
    painter.setBrush(blue);
    painter.drawPath(name);
    paintShine(painter, name, box.top(), box.top() + box.height() * 0.5, 120);

    paintSparkle(painter, QPointF(185, 11), 7.5);
    paintSparkle(painter, QPointF(176, 4.5), 3.5);
    paintSparkle(painter, QPointF(10, 44), 4);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap greyCopy(const QPixmap& picture) {
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Luminance squeezed into the upper range: the picture stays readable but clearly
            // faded next to the enabled buttons.
            const int grey = 96 + qGray(pixel) * 140 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    return QPixmap::fromImage(image);
}

QIcon buttonIcon(const QPixmap& enabled, const QPixmap& disabled) {
    QIcon icon;
    icon.addPixmap(enabled, QIcon::Normal);
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

} // namespace ui
