// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Bevels on their pixels: the summary window's three engraved lines along their top edges, and
// the frames of the panels and boxes of every window that has one, lowered or raised.

#include "gui/bevels.h"
#include "gui/label3d.h"
#include "gui/tcolor.h"
#include "tests/support/windows.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

QImage render(QWidget& window) {
    QImage image(window.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    window.render(&image);
    return image;
}

struct Colours {
    QRgb face;
    QRgb shadow;
    QRgb light;
};

Colours coloursOf(const QWidget& window) {
    return {ui::toQColor(ui::clBtnFace, window.palette()).rgb(),
            ui::toQColor(ui::clBtnShadow, window.palette()).rgb(),
            ui::toQColor(ui::clBtnHighlight, window.palette()).rgb()};
}

QRect placeIn(const QWidget& window, const QWidget& control) {
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

class bevels : public testsupport::ProgramWindowsTest {};

// Each line is a shadow row over a highlight row across the bevel's whole width; below it,
// and at its two ends, the window shows through.
TEST_F(bevels, SummaryWindowBevelsAreEngravedLinesAlongTheirTop) {
    purge::TFShow show;
    const QImage image = render(show);
    const Colours colours = coloursOf(show);
    ASSERT_NE(colours.shadow, colours.light);
    ASSERT_NE(colours.shadow, colours.face);
    ASSERT_NE(colours.light, colours.face);

    struct Row {
        const char* name;
        QWidget* bevel;
        QRect geometry; // in the panel
    };
    // The first bevel is aligned to the top below the heading, which is as high as its font.
    const int below = show.Label3D1->geometry().bottom() + 1;
    for (const Row& row : std::vector<Row>{{"Bevel1", show.Bevel1, {2, below, 176, 7}},
                                           {"Bevel2", show.Bevel2, {2, 64, 176, 5}},
                                           {"Bevel3", show.Bevel3, {2, 82, 176, 5}}}) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.bevel, nullptr);
        EXPECT_EQ(row.bevel->geometry(), row.geometry);
        const QRect r = placeIn(show, *row.bevel);
        for (int x = r.left(); x <= r.right(); ++x) {
            ASSERT_EQ(image.pixel(x, r.top()), colours.shadow) << "x " << x;
            ASSERT_EQ(image.pixel(x, r.top() + 1), colours.light) << "x " << x;
        }
        // No frame: the rows below the line keep the face at both ends, where no text lies.
        for (int y = r.top() + 2; y <= r.bottom(); ++y)
            for (int x : {r.left(), r.right()})
                EXPECT_EQ(image.pixel(x, y), colours.face) << "x " << x << ", y " << y;
        // The line stays inside the bevel: the panel's inner frame beside it is untouched.
        EXPECT_EQ(image.pixel(r.left() - 1, r.top()), colours.light);
        EXPECT_EQ(image.pixel(r.right() + 1, r.top()), colours.shadow);
    }
}

// One-pixel rings from the outside in; a lowered ring is shadow along the top and left and
// highlight along the bottom and right, a raised one the other way round. The highlight or
// shadow of the bottom and right sides owns the top-right and bottom-left corners.
TEST_F(bevels, FramesKeepTheirRingsInEveryWindow) {
    using ui::BevelCut;
    purge::TFShow show;
    ui::TAboutBox about(shell);
    ui::THelpForm help;
    settings::TOptionForm options(*services);
    struct Row {
        const char* name;
        QWidget* window;
        QWidget* control;
        std::vector<BevelCut> rings;
    };
    const std::vector<Row> rows = {
        {"summary window Panel1", &show, show.Panel1, {BevelCut::Lowered, BevelCut::Raised}},
        {"About box Panel1", &about, about.Panel1, {BevelCut::Lowered, BevelCut::Raised}},
        {"About box Panel2", &about, about.Panel2, {BevelCut::Raised, BevelCut::Lowered}},
        {"help window Bevel1", &help, help.Bevel1, {BevelCut::Lowered}},
        {"settings dialog Panel1",
         &options,
         options.findChild<QWidget*>(QStringLiteral("Panel1")),
         {BevelCut::Raised, BevelCut::Lowered}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        const QImage image = render(*row.window);
        const Colours colours = coloursOf(*row.window);
        QRect r = placeIn(*row.window, *row.control);
        for (BevelCut ring : row.rings) {
            const QRgb topLeft = ring == BevelCut::Lowered ? colours.shadow : colours.light;
            const QRgb bottomRight = ring == BevelCut::Lowered ? colours.light : colours.shadow;
            const QPoint centre = r.center();
            EXPECT_EQ(image.pixel(centre.x(), r.top()), topLeft) << "top";
            EXPECT_EQ(image.pixel(r.left(), centre.y()), topLeft) << "left";
            EXPECT_EQ(image.pixel(centre.x(), r.bottom()), bottomRight) << "bottom";
            EXPECT_EQ(image.pixel(r.right(), centre.y()), bottomRight) << "right";
            EXPECT_EQ(image.pixel(r.topLeft()), topLeft) << "top-left corner";
            EXPECT_EQ(image.pixel(r.topRight()), bottomRight) << "top-right corner";
            EXPECT_EQ(image.pixel(r.bottomLeft()), bottomRight) << "bottom-left corner";
            EXPECT_EQ(image.pixel(r.bottomRight()), bottomRight) << "bottom-right corner";
            r.adjust(1, 1, -1, -1);
        }
    }
}

} // namespace
