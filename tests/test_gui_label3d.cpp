// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The 3D label, checked on its pixels: which copies of the caption appear where and in which
// colour for every bevel, enabled and disabled, the extreme shadow sizes, transparency,
// accelerator handling, the fixed top layout, auto-size, and no repaint for an unchanged value.

#include "gui/fonts.h"
#include "gui/label3d.h"
#include "gui/tcolor.h"
#include "tests/support/hermetic.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

using ui::TLabel3D;

// Colours chosen so that every layer is told apart on the image.
constexpr ui::TColor kHighlight = ui::clRed;
constexpr ui::TColor kShadow = ui::clBlue;
constexpr ui::TColor kText = ui::clGreen;
constexpr ui::TColor kBackground = ui::clWhite;

QFont crispFont(int pixelHeight = 24) {
    // Without anti-aliasing every pixel is either ink or background, so images compare exactly.
    QFont font = ui::pixelFont(QStringLiteral("MS Sans Serif"), pixelHeight, true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

// The pixels the caption covers when drawn once at (0, 0) with nothing else.
class Ink {
public:
    Ink(const QImage& image, QColor background) : size_(image.size()) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != background)
                    pixels_.insert({x, y});
    }
    bool at(int x, int y) const { return pixels_.count({x, y}) != 0; }
    size_t count() const { return pixels_.size(); }
    QSize size() const { return size_; }
    // The highest and lowest row that holds ink (-1 without ink).
    int firstRow() const {
        int first = -1;
        for (const auto& [x, y] : pixels_)
            first = first < 0 ? y : std::min(first, y);
        return first;
    }
    int lastRow() const {
        int last = -1;
        for (const auto& [x, y] : pixels_)
            last = std::max(last, y);
        return last;
    }

private:
    QSize size_;
    std::set<std::pair<int, int>> pixels_;
};

struct Layer {
    int offset; // the copy is drawn moved by (offset, offset)
    QColor color;
};

// What the label must look like: the background, then each layer in drawing order.
QImage compose(const Ink& ink, QColor background, const std::vector<Layer>& layers) {
    QImage image(ink.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor color = background;
            for (const auto& layer : layers)
                if (ink.at(x - layer.offset, y - layer.offset))
                    color = layer.color;
            image.setPixelColor(x, y, color);
        }
    }
    return image;
}

// Names the first differing pixel, so that a failure says where and what.
::testing::AssertionResult sameImage(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int differing = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixelColor(x, y) == expected.pixelColor(x, y))
                continue;
            if (differing++ == 0)
                first = QStringLiteral("(%1,%2) is %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(actual.pixelColor(x, y).name(), expected.pixelColor(x, y).name());
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ, first " << first.toStdString();
}

class label3d : public testsupport::HermeticTest {
protected:
    // A fixed-size label with room around its caption, so that no copy is clipped unless a
    // case wants it.
    static void configure(TLabel3D& label, const QString& caption, QSize size = {120, 60}) {
        label.setAutoSize(false);
        label.resize(size);
        label.setFont(crispFont());
        label.setCaption(caption);
        label.setFontColor(kText);
        label.setColor(kBackground);
        label.setHighLightColor(kHighlight);
        label.setShadowColor(kShadow);
        label.move(0, 0);
    }

    // The caption's own pixels: drawn without a bevel, shifted to where it stands in the
    // labels under test.
    static Ink plainInk(const QString& caption, QSize size = {120, 60},
                        ui::TAlignment alignment = ui::taLeftJustify) {
        TLabel3D plain;
        configure(plain, caption, size);
        plain.setAlignment(alignment);
        plain.setBevel(ui::bvNone);
        return Ink(render(plain), ui::toQColor(kBackground));
    }

    static QColor qc(ui::TColor color) { return ui::toQColor(color); }
};

struct BevelCase {
    const char* name;
    ui::TLabel3DBevel bevel;
    bool enabled;
    int shadowSize;
    // Layers in drawing order as offsets in units of the shadow size and colours.
    std::vector<std::pair<int, ui::TColor>> layers;
};

void PrintTo(const BevelCase& c, std::ostream* os) {
    *os << c.name;
}

class label3d_bevel : public label3d, public ::testing::WithParamInterface<BevelCase> {};

TEST_P(label3d_bevel, DrawsItsCopiesAtTheirOffsetsInTheirColours) {
    const BevelCase& c = GetParam();
    // Indented so that copies moved up-left stay inside the control.
    const QString caption = QStringLiteral("      Hi");
    const Ink ink = plainInk(QStringLiteral("\n") + caption);
    ASSERT_GT(ink.count(), 20u) << "the caption draws nothing";

    TLabel3D label;
    configure(label, QStringLiteral("\n") + caption);
    label.setBevel(c.bevel);
    label.setShadowSize(static_cast<uint8_t>(c.shadowSize));
    label.setEnabled(c.enabled);

    std::vector<Layer> layers;
    for (const auto& [unit, color] : c.layers)
        layers.push_back({unit * c.shadowSize, qc(color)});
    EXPECT_TRUE(sameImage(render(label), compose(ink, qc(kBackground), layers)));
}

INSTANTIATE_TEST_SUITE_P(
    All, label3d_bevel,
    ::testing::Values(
        BevelCase{"NoneEnabled", ui::bvNone, true, 2, {{0, kText}}},
        BevelCase{"NoneDisabledLooksTheSame", ui::bvNone, false, 2, {{0, kText}}},
        BevelCase{
            "LoweredEnabled", ui::bvLowered, true, 2, {{-1, kShadow}, {1, kHighlight}, {0, kText}}},
        BevelCase{
            "LoweredDisabled", ui::bvLowered, false, 2, {{1, kHighlight}, {0, ui::clGrayText}}},
        BevelCase{
            "RaisedEnabled", ui::bvRaised, true, 1, {{-1, kHighlight}, {1, kShadow}, {0, kText}}},
        BevelCase{
            "RaisedWide", ui::bvRaised, true, 4, {{-1, kHighlight}, {1, kShadow}, {0, kText}}},
        BevelCase{"RaisedDisabled", ui::bvRaised, false, 1, {{1, kShadow}, {0, ui::clGrayText}}},
        BevelCase{"ShadowEnabled", ui::bvShadow, true, 3, {{1, kShadow}, {0, kText}}},
        BevelCase{"ShadowDisabled", ui::bvShadow, false, 3, {{1, kShadow}, {0, ui::clGrayText}}},
        BevelCase{"SizeZeroHidesTheCopies", ui::bvRaised, true, 0, {{0, kText}}},
        BevelCase{"SizeMaximumMovesTheCopiesOut", ui::bvRaised, true, 255, {{0, kText}}}),
    [](const ::testing::TestParamInfo<BevelCase>& info) { return std::string(info.param.name); });

TEST_F(label3d, DisabledParentDoesNotGreyAnEnabledLabel) {
    QWidget parent;
    parent.resize(120, 60);
    auto* label = new TLabel3D(&parent);
    configure(*label, QStringLiteral("\n   Hi"));
    const QImage enabled = render(*label);
    parent.setEnabled(false);
    ASSERT_FALSE(label->isEnabled());
    EXPECT_TRUE(label->enabledProperty());
    EXPECT_TRUE(sameImage(render(*label), enabled));
    label->setEnabled(false);
    EXPECT_FALSE(sameImage(render(*label), enabled));
}

TEST_F(label3d, CopiesReachingPastTheControlAreClipped) {
    // An auto-sized drop shadow: the copy's last rows and columns lie outside the control.
    QWidget parent;
    parent.resize(200, 100);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    parent.setPalette(palette);
    auto* label = new TLabel3D(&parent);
    label->setFont(crispFont());
    label->setFontColor(kText);
    label->setShadowColor(kShadow);
    label->setBevel(ui::bvShadow);
    label->setShadowSize(3);
    label->setTransparent(true);
    label->move(10, 10);
    label->setCaption(QStringLiteral("Hi"));
    const QRect area = label->geometry();
    const QImage image = render(parent);
    int shadowInside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (!area.contains(x, y))
                ASSERT_EQ(c, QColor(Qt::yellow)) << "drawn outside at " << x << "," << y;
            else
                shadowInside += c == qc(kShadow);
        }
    }
    EXPECT_GT(shadowInside, 0);
}

TEST_F(label3d, TransparentLeavesTheParentsBackground) {
    QWidget parent;
    parent.resize(140, 80);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::magenta);
    parent.setPalette(palette);
    auto* label = new TLabel3D(&parent);
    const QString caption = QStringLiteral("\n      Hi");
    configure(*label, caption);
    label->move(10, 5);
    label->setBevel(ui::bvRaised);
    label->setShadowSize(3);
    label->setTransparent(true);

    const Ink ink = plainInk(caption);
    const QImage inLabel =
        compose(ink, QColor(Qt::magenta), {{-3, qc(kHighlight)}, {3, qc(kShadow)}, {0, qc(kText)}});
    QImage expected(parent.size(), QImage::Format_RGB32);
    expected.fill(QColor(Qt::magenta));
    QPainter(&expected).drawImage(10, 5, inLabel);
    EXPECT_TRUE(sameImage(render(parent), expected));

    // Opaque, the label's own colour fills its whole area.
    label->setTransparent(false);
    const QImage opaque = render(parent);
    EXPECT_EQ(opaque.pixelColor(11, 6), qc(kBackground));
    EXPECT_EQ(opaque.pixelColor(9, 6), QColor(Qt::magenta));
}

TEST_F(label3d, AcceleratorIsUnderlinedOrDrawnLiterally) {
    const auto draw = [](const QString& caption, bool accel) {
        TLabel3D label;
        configure(label, caption);
        label.setBevel(ui::bvNone);
        label.setShowAccelChar(accel);
        return render(label);
    };
    const QImage file = draw(QStringLiteral("File"), true);
    const QImage accelerated = draw(QStringLiteral("&File"), true);
    const QFontMetrics metrics(crispFont());

    // The only difference is a line under the "F", below its baseline.
    const QColor background = qc(kBackground);
    int underline = 0;
    for (int y = 0; y < file.height(); ++y) {
        for (int x = 0; x < file.width(); ++x) {
            if (file.pixelColor(x, y) == accelerated.pixelColor(x, y))
                continue;
            ASSERT_EQ(file.pixelColor(x, y), background) << "ink removed at " << x << "," << y;
            ASSERT_GE(y, metrics.ascent()) << "not under the baseline at " << x << "," << y;
            ASSERT_LE(x, metrics.horizontalAdvance(QLatin1Char('F'))) << "not under F at " << x;
            ++underline;
        }
    }
    EXPECT_GT(underline, 2);

    // Without accelerators the ampersand is drawn as a character, as "&&" draws it.
    const QImage literal = draw(QStringLiteral("&File"), false);
    EXPECT_TRUE(sameImage(literal, draw(QStringLiteral("&&File"), true)));
    EXPECT_FALSE(sameImage(literal, file));
}

TEST_F(label3d, TextAlwaysStartsAtTheTopAndBreaksAtTheWidth) {
    const auto draw = [](ui::TTextLayout layout, bool wordWrap) {
        TLabel3D label;
        configure(label, QStringLiteral("Ab Cd Ef"), {60, 120});
        label.setTextLayout(layout);
        label.setWordWrap(wordWrap);
        return render(label);
    };
    const QImage top = draw(ui::tlTop, false);
    EXPECT_TRUE(sameImage(draw(ui::tlCenter, false), top));
    EXPECT_TRUE(sameImage(draw(ui::tlBottom, true), top));

    const Ink ink(top, qc(kBackground));
    const int lineHeight = QFontMetrics(crispFont()).height();
    EXPECT_LT(ink.firstRow(), lineHeight) << "the first line is at the top";
    EXPECT_GT(ink.lastRow(), 2 * lineHeight) << "three words, three lines at this width";
}

TEST_F(label3d, EmptyCaptionDrawsOnlyTheBackground) {
    TLabel3D label;
    configure(label, QString());
    const QImage image = render(label);
    EXPECT_EQ(Ink(image, qc(kBackground)).count(), 0u);
}

TEST_F(label3d, ANewControlHasItsDefaults) {
    TLabel3D label;
    EXPECT_EQ(label.size(), QSize(65, 17));
    EXPECT_EQ(label.highLightColor(), 0x80000014u);
    EXPECT_EQ(label.shadowColor(), 0x80000010u);
    EXPECT_EQ(label.bevel(), ui::bvRaised);
    EXPECT_EQ(label.shadowSize(), 1);
    EXPECT_TRUE(label.autoSize());
    EXPECT_TRUE(label.showAccelChar());
    EXPECT_FALSE(label.transparent());
    EXPECT_TRUE(label.parentColor());
}

TEST_F(label3d, AutoSizeFitsTheCaption) {
    QWidget parent;
    const auto make = [&](const QString& caption, ui::TAlignment alignment) {
        auto* label = new TLabel3D(&parent);
        label->setFont(crispFont());
        label->setAlignment(alignment);
        label->move(100, 10);
        label->setCaption(caption);
        return label;
    };
    const QSize one = make(QStringLiteral("Hello"), ui::taLeftJustify)->size();
    EXPECT_EQ(one.height(), QFontMetrics(crispFont()).height());
    EXPECT_EQ(make(QStringLiteral("Hello\r\nHello"), ui::taLeftJustify)->height(),
              one.height() + QFontMetrics(crispFont()).lineSpacing());

    // An empty caption, or a lone accelerator mark, still measures one line.
    for (const QString& caption : {QString(), QStringLiteral("&")}) {
        auto* label = make(QStringLiteral("x"), ui::taLeftJustify);
        label->setCaption(caption);
        EXPECT_EQ(label->height(), one.height());
        EXPECT_GT(label->width(), 0);
        EXPECT_LT(label->width(), one.width());
    }

    auto* left = make(QStringLiteral("Hi"), ui::taLeftJustify);
    left->setCaption(QStringLiteral("Hello there"));
    EXPECT_EQ(left->x(), 100);
    auto* right = make(QStringLiteral("Hi"), ui::taRightJustify);
    const int rightEdge = right->geometry().right();
    right->setCaption(QStringLiteral("Hello there"));
    EXPECT_EQ(right->geometry().right(), rightEdge);
    EXPECT_LT(right->x(), 100);

    // A fixed-size label keeps its size.
    auto* fixed = make(QStringLiteral("Hi"), ui::taLeftJustify);
    fixed->setAutoSize(false);
    fixed->resize(176, 16);
    fixed->setCaption(QStringLiteral("Hello there"));
    EXPECT_EQ(fixed->size(), QSize(176, 16));
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(label3d, AnUnchangedValueRequestsNoRepaint) {
    QWidget window;
    window.resize(200, 100);
    auto* label = new TLabel3D(&window);
    label->setCaption(QStringLiteral("Hi"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    label->installEventFilter(&counter);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };

    struct Setter {
        const char* name;
        std::function<void()> same;
        std::function<void()> changed;
    };
    const std::vector<Setter> setters = {
        {"HighLightColor", [&] { label->setHighLightColor(ui::clBtnHighlight); },
         [&] { label->setHighLightColor(ui::clRed); }},
        {"ShadowColor", [&] { label->setShadowColor(ui::clBtnShadow); },
         [&] { label->setShadowColor(ui::clBlue); }},
        {"Bevel", [&] { label->setBevel(ui::bvRaised); }, [&] { label->setBevel(ui::bvShadow); }},
        {"ShadowSize", [&] { label->setShadowSize(1); }, [&] { label->setShadowSize(2); }},
    };
    for (const auto& setter : setters) {
        SCOPED_TRACE(setter.name);
        settle();
        counter.paints = 0;
        setter.same();
        settle();
        EXPECT_EQ(counter.paints, 0);
        setter.changed();
        settle();
        EXPECT_GT(counter.paints, 0) << "a change must repaint, or this test sees nothing";
    }
}

TEST_F(label3d, ColoursMapExplicitValuesAndFollowTheDesktopPalette) {
    EXPECT_EQ(ui::toQColor(ui::clRed), QColor(255, 0, 0));
    EXPECT_EQ(ui::toQColor(ui::clGreen), QColor(0, 128, 0));
    EXPECT_EQ(ui::toQColor(ui::clNavy), QColor(0, 0, 128));
    EXPECT_EQ(ui::toQColor(ui::clMaroon), QColor(128, 0, 0));
    EXPECT_EQ(ui::toQColor(0x00336699u), QColor(0x99, 0x66, 0x33));

    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Light, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Dark, QColor(4, 5, 6));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(10, 11, 12));
    EXPECT_EQ(ui::toQColor(ui::clBtnHighlight, palette), QColor(1, 2, 3));
    EXPECT_EQ(ui::toQColor(ui::clBtnShadow, palette), QColor(4, 5, 6));
    EXPECT_EQ(ui::toQColor(ui::clGrayText, palette), QColor(7, 8, 9));
    EXPECT_EQ(ui::toQColor(ui::clBtnFace, palette), QColor(10, 11, 12));
    EXPECT_EQ(ui::toQColor(ui::clSystemColor + 200, palette), QColor(Qt::black));
    // The three colours of the effect are told apart on the default desktop.
    EXPECT_NE(ui::toQColor(ui::clBtnHighlight), ui::toQColor(ui::clBtnShadow));
    EXPECT_NE(ui::toQColor(ui::clGrayText), ui::toQColor(ui::clWindowText));
}

} // namespace
