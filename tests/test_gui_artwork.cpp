// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The program's drawn pictures: exact sizes for the toolbar layout, real content on a transparent
// background, a stop sign that reads as red, and a disabled look that is grey with the same shape.

#include "gui/artwork.h"
#include "tests/support/hermetic.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

QImage pixels(const QPixmap& picture) {
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

double opaqueShare(const QImage& image) {
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) >= 128;
    return double(opaque) / (image.width() * image.height());
}

struct Picture {
    const char* name;
    QPixmap (*draw)();
    QSize size;
};

class ArtworkTest : public testsupport::HermeticTest,
                    public ::testing::WithParamInterface<Picture> {};

TEST_P(ArtworkTest, HasItsSizeAndContentOnATransparentBackground) {
    const QPixmap picture = GetParam().draw();
    ASSERT_EQ(picture.size(), GetParam().size);
    const QImage image = pixels(picture);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner shows the toolbar through";
    const double share = opaqueShare(image);
    EXPECT_GT(share, 0.15);
    EXPECT_LT(share, 0.95);
}

TEST_P(ArtworkTest, GreyCopyIsLighterGreyWithTheSameAlpha) {
    const QImage colour = pixels(GetParam().draw());
    const QImage grey = pixels(ui::greyCopy(GetParam().draw()));
    ASSERT_EQ(grey.size(), colour.size());
    double colourLight = 0;
    double greyLight = 0;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb before = colour.pixel(x, y);
            const QRgb after = grey.pixel(x, y);
            ASSERT_EQ(qAlpha(after), qAlpha(before)) << "at " << x << "," << y;
            if (qAlpha(after) < 128)
                continue; // faint edge pixels lose colour precision when premultiplied
            ASSERT_LE(std::abs(qRed(after) - qGreen(after)), 2) << "at " << x << "," << y;
            ASSERT_LE(std::abs(qGreen(after) - qBlue(after)), 2) << "at " << x << "," << y;
            colourLight += qGray(before);
            greyLight += qGray(after);
        }
    }
    EXPECT_GT(greyLight, colourLight);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ArtworkTest,
                         ::testing::Values(Picture{"broom", ui::broomPicture, {30, 52}},
                                           Picture{"wasteBin", ui::wasteBinPicture, {38, 52}},
                                           Picture{"stopSign", ui::stopSignPicture, {56, 56}},
                                           Picture{"settings", ui::settingsPicture, {48, 48}},
                                           Picture{"exit", ui::exitPicture, {52, 52}},
                                           Picture{"banner", ui::bannerPicture, {197, 56}}),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             return std::string(info.param.name);
                         });

bool isRed(QRgb pixel) {
    return qAlpha(pixel) == 255 && qRed(pixel) > 120 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

class StopSignTest : public testsupport::HermeticTest {};

TEST_F(StopSignTest, RingAroundTheLettersIsRedAndTheEdgeIsWhite) {
    const QImage image = pixels(ui::stopSignPicture());
    const QPointF centre(28, 28);
    int red = 0;
    int samples = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double distance = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            if (distance < 15 || distance > 21)
                continue;
            ++samples;
            red += isRed(image.pixel(x, y));
        }
    }
    EXPECT_GT(double(red) / samples, 0.6);
    // The white border ring, just inside the top edge.
    const QRgb border = image.pixel(28, 2);
    EXPECT_GT(qGray(border), 200);
    EXPECT_EQ(qAlpha(border), 255);
}

class ButtonIconTest : public testsupport::HermeticTest {};

TEST_F(ButtonIconTest, ShowsTheGivenPictureForEachMode) {
    const QPixmap enabled = ui::exitPicture();
    const QPixmap disabled = ui::greyCopy(enabled);
    const QIcon icon = ui::buttonIcon(enabled, disabled);
    // Pixel for pixel: the toolkit must not substitute its own disabled rendering.
    EXPECT_EQ(pixels(icon.pixmap(enabled.size(), QIcon::Normal)), pixels(enabled));
    EXPECT_EQ(pixels(icon.pixmap(enabled.size(), QIcon::Disabled)), pixels(disabled));
    EXPECT_NE(pixels(enabled), pixels(disabled));
}

} // namespace
