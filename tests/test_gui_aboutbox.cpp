// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The About box and the help window: the embedded picture and what a damaged one does, every
// control at its place, the links under every mouse button as the original desktop routes the
// mouse, the hover colours, and the keys.

#include "app/application.h"
#include "gui/aboutbox.h"
#include "gui/emblem.h"
#include "gui/helpform.h"
#include "gui/label3d.h"
#include "gui/tcolor.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ui::TAboutBox;

const std::string Web = "http://www.example.org/ziruda";
const std::string Mail = "mailto:ziruda@example.org?subject=About ZIruda";

std::vector<unsigned char> emblemBytes() {
    const auto bytes = ui::emblemJpeg();
    return {bytes.begin(), bytes.end()};
}

// The start-of-frame segment's marker and component count: baseline is SOF0 (FFC0).
struct Frame {
    int marker = -1;
    int components = -1;
    int width = -1;
    int height = -1;
};

Frame firstFrame(const std::vector<unsigned char>& jpeg) {
    for (size_t i = 2; i + 9 < jpeg.size();) {
        if (jpeg[i] != 0xFF)
            return {};
        const int marker = jpeg[i + 1];
        const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {marker, jpeg[i + 9], (jpeg[i + 7] << 8) | jpeg[i + 8],
                    (jpeg[i + 5] << 8) | jpeg[i + 6]};
        i += 2 + length;
    }
    return {};
}

TEST(aboutbox_picture, TheEmbeddedEmblemIsABaselineColourJpegOf80By167) {
    const std::vector<unsigned char> bytes = emblemBytes();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    const Frame frame = firstFrame(bytes);
    EXPECT_EQ(frame.marker, 0xC0) << "not baseline";
    EXPECT_EQ(frame.components, 3);
    EXPECT_EQ(frame.width, 80);
    EXPECT_EQ(frame.height, 167);

    const QImage picture = ui::emblemPicture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(ui::EmblemWidth, ui::EmblemHeight));
    // A picture, not a blank: the top is sky, the bottom the floor.
    EXPECT_GT(picture.pixelColor(40, 3).blue(), picture.pixelColor(40, 3).red());
    EXPECT_GT(picture.pixelColor(5, 160).red(), picture.pixelColor(5, 160).blue());
}

TEST(aboutbox_picture, DamagedDataDecodesToANullImage) {
    const std::vector<unsigned char> good = emblemBytes();
    struct Row {
        const char* name;
        std::vector<unsigned char> data;
    };
    std::vector<Row> rows;
    rows.push_back({"empty", {}});
    rows.push_back({"not a jpeg", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}});
    rows.push_back({"cut inside the header", {good.begin(), good.begin() + 40}});
    rows.push_back(
        {"cut halfway through the picture", {good.begin(), good.begin() + good.size() / 2}});
    rows.push_back({"last bytes missing", {good.begin(), good.end() - 2}});
    {
        std::vector<unsigned char> noStart = good;
        noStart[1] = 0x00;
        rows.push_back({"start marker broken", noStart});
    }
    {
        // The frame claims 4 components but carries the tables of 3.
        std::vector<unsigned char> bad = good;
        for (size_t i = 2; i + 9 < bad.size(); i += 2 + ((bad[i + 2] << 8) | bad[i + 3]))
            if (bad[i] == 0xFF && bad[i + 1] == 0xC0) {
                bad[i + 7] = 0;
                bad[i + 8] = 0; // width 0
                break;
            }
        rows.push_back({"zero width", bad});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(ui::decodeJpeg(row.data).isNull());
    }
    EXPECT_FALSE(ui::decodeJpeg(good).isNull()); // and the decoder still works afterwards
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override { app::ZirudaApplication::instance()->setMessageBoxes(&boxes); }
    void TearDown() override { app::ZirudaApplication::instance()->setMessageBoxes(nullptr); }

    // Shows the box where the tests can send it real window events.
    TAboutBox& open(const QImage& picture = ui::emblemPicture()) {
        box = std::make_unique<TAboutBox>(shell, nullptr, picture);
        box->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        return *box;
    }
    QWindow* window() { return box->windowHandle(); }

    // Window coordinates of named spots.
    static QPoint at(const std::string& spot) {
        // Panel1 lies at (8, 0); the links at (88, 107) and (88, 129) in it, 189 x 13 each.
        if (spot == "web")
            return {8 + 88 + 94, 107 + 6};
        if (spot == "mail")
            return {8 + 88 + 94, 129 + 6};
        if (spot == "strip") // the bare panel between the links
            return {8 + 88 + 94, 124};
        if (spot == "panel") // bare panel above the web link
            return {8 + 88 + 94, 101};
        if (spot == "window") // bare window left of the panel
            return {3, 60};
        if (spot == "picture")
            return {8 + 4 + 40, 70};
        if (spot == "version")
            return {8 + 84 + 97, 39};
        if (spot == "title")
            return {8 + 88 + 94, 18};
        if (spot == "ok")
            return {112 + 37, 157 + 12};
        if (spot == "outside")
            return {TAboutBox::ClientWidth + 30, 60};
        ADD_FAILURE() << "no spot " << spot;
        return {};
    }

    static QColor color(const QLabel* label) {
        return label->palette().color(QPalette::WindowText);
    }

    testsupport::ScriptedBoxes boxes;
    testsupport::RecordingShell shell;
    std::unique_ptr<TAboutBox> box;
};

// Suite names in lower case, as the test runner selects them.
using aboutbox = AboutBoxTest;

TEST_F(aboutbox, WindowAndControls) {
    auto& about = open();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе..."));
    EXPECT_EQ(about.size(), QSize(TAboutBox::ClientWidth, TAboutBox::ClientHeight));
    const Qt::WindowFlags flags = about.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_NE(about.minimumSize(), about.maximumSize()) << "the frame is resizable";

    struct Control {
        QWidget* widget;
        const char* name;
        QWidget* parent;
        QRect geometry;
    };
    const std::vector<Control> controls = {
        {about.Panel1, "Panel1", &about, {8, 0, 281, 153}},
        {about.Panel2, "Panel2", about.Panel1, {4, 2, 84, 149}},
        {about.ProgramIcon, "ProgramIcon", about.Panel2, {2, 2, 80, 145}},
        {about.Label3D1, "Label3D1", about.Panel1, {88, 4, 189, 29}},
        {about.Version, "Version", about.Panel1, {84, 33, 194, 13}},
        {about.Label3, "Label3", about.Panel1, {83, 49, 196, 14}},
        {about.Copyright, "Copyright", about.Panel1, {86, 84, 193, 13}},
        {about.Label2, "Label2", about.Panel1, {88, 107, 189, 13}},
        {about.Label1, "Label1", about.Panel1, {88, 129, 189, 13}},
        {about.OKButton, "OKButton", &about, {112, 157, 75, 25}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_EQ(c.widget->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.widget->parentWidget(), c.parent);
        EXPECT_EQ(c.widget->geometry(), c.geometry);
    }
    // Resizing moves nothing.
    about.resize(400, 300);
    for (const Control& c : controls)
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;

    struct Text {
        QLabel* label;
        QString text;
        ui::TColor color;
        bool bold;
        bool underline;
    };
    for (const Text& t : std::vector<Text>{
             {about.Version, QStringLiteral("Версия 0.03"), ui::clWindowText, true, false},
             {about.Label3, QStringLiteral("Релиз от 3 декабря 1999"), ui::clMaroon, true, false},
             {about.Label2, QStringLiteral("http://www.example.org/ziruda "), ui::clBlue, false,
              true},
             {about.Label1, QStringLiteral("ziruda@example.org"), ui::clBlue, false, true},
         }) {
        SCOPED_TRACE(t.text.toStdString());
        EXPECT_EQ(t.label->text(), t.text);
        EXPECT_EQ(color(t.label), ui::toQColor(t.color, t.label->palette()));
        EXPECT_EQ(t.label->font().bold(), t.bold);
        EXPECT_EQ(t.label->font().underline(), t.underline);
        EXPECT_EQ(t.label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    EXPECT_FALSE(about.Copyright->text().isEmpty());
    EXPECT_TRUE(about.Copyright->wordWrap());
    EXPECT_EQ(about.Label1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.Label2->cursor().shape(), Qt::PointingHandCursor);

    EXPECT_EQ(about.Label3D1->caption(), QStringLiteral("Super Trebo"));
    EXPECT_EQ(about.Label3D1->bevel(), ui::bvShadow);
    EXPECT_EQ(about.Label3D1->shadowSize(), 3);
    EXPECT_EQ(about.Label3D1->fontColor(), ui::clNavy);
    EXPECT_TRUE(about.Label3D1->transparent());
    EXPECT_EQ(about.Label3D1->alignment(), ui::taCenter);
    EXPECT_EQ(about.Label3D1->font().pixelSize(), 24);
    EXPECT_TRUE(about.Label3D1->font().bold());

    // Tooltips on the picture and the two links only.
    for (QWidget* widget : about.findChildren<QWidget*>()) {
        QString expected;
        if (widget == about.ProgramIcon)
            expected = QStringLiteral("Это сама TREBO");
        else if (widget == about.Label1)
            expected = QStringLiteral("Пишите");
        else if (widget == about.Label2)
            expected = QStringLiteral("Заходите");
        EXPECT_EQ(widget->toolTip(), expected) << widget->objectName().toStdString();
    }
    EXPECT_TRUE(about.toolTip().isEmpty());

    // The OK button is the default and the only control that takes the focus.
    EXPECT_TRUE(about.OKButton->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), about.OKButton);
    for (QWidget* widget : about.findChildren<QWidget*>()) {
        if (widget != about.OKButton) {
            EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << widget->objectName().toStdString();
        }
    }
}

TEST_F(aboutbox, ThePictureIsSqueezedInto80By145NotCropped) {
    auto& about = open();
    const QImage shown = about.ProgramIcon->grab().toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shown.size(), QSize(80, 145));
    const QImage expected =
        ui::emblemPicture().scaled(80, 145, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 0; y < 145; ++y)
        for (int x = 0; x < 80; ++x) {
            const QColor a = shown.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(worst, 24);
}

TEST_F(aboutbox, ADamagedPictureLeavesTheBoxWithoutIt) {
    const auto bytes = ui::emblemJpeg();
    const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + bytes.size() / 3);
    auto& about = open(ui::decodeJpeg(cut));
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(about.ProgramIcon->pixmap().isNull());
    // The picture's place shows the panel behind it, not a grey half picture.
    const QImage shown = about.Panel2->grab().toImage();
    const QColor face = ui::toQColor(ui::clBtnFace, about.Panel2->palette());
    EXPECT_EQ(shown.pixelColor(10, 10), face);
    EXPECT_EQ(shown.pixelColor(10, 140), face);
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(aboutbox, LinksOpenByTheButtonThatIsReleased) {
    struct Row {
        const char* name;
        Qt::MouseButton button;
        const char* press;
        const char* release;
        std::vector<std::string> opened;
    };
    const std::vector<Row> rows = {
        {"left click on the web link", Qt::LeftButton, "web", "web", {Web}},
        {"left click on the mail link", Qt::LeftButton, "mail", "mail", {Mail}},
        {"left press on a link, released on bare panel", Qt::LeftButton, "mail", "panel", {Mail}},
        {"left press on a link, released on the other", Qt::LeftButton, "web", "mail", {Web}},
        {"left press on a link, released outside", Qt::LeftButton, "web", "outside", {Web}},
        {"left press on bare panel, released on a link", Qt::LeftButton, "panel", "mail", {}},
        {"left press on the picture, released on a link", Qt::LeftButton, "picture", "web", {}},
        {"right click on a link", Qt::RightButton, "web", "web", {Web}},
        {"right press on bare panel, released on a link", Qt::RightButton, "panel", "mail", {Mail}},
        {"right press on the window, released on a link", Qt::RightButton, "window", "web", {Web}},
        {"right press on a link, released on bare panel", Qt::RightButton, "mail", "panel", {}},
        {"right press on a link, released outside", Qt::RightButton, "web", "outside", {}},
        {"middle press on the title, released on a link",
         Qt::MiddleButton,
         "title",
         "mail",
         {Mail}},
        {"middle press on a link, released on the other", Qt::MiddleButton, "mail", "web", {Web}},
    };
    auto& about = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        shell.opened.clear();
        QTest::mousePress(window(), row.button, {}, at(row.press));
        QTest::mouseMove(window(), at(row.release));
        QTest::mouseRelease(window(), row.button, {}, at(row.release));
        EXPECT_EQ(shell.opened, row.opened);
        EXPECT_TRUE(about.isVisible()) << "the box stays open";
    }
}

TEST_F(aboutbox, HoverColours) {
    using Path = std::vector<const char*>;
    struct Row {
        const char* name;
        Path moves;
        bool mailRed;
        bool webRed;
    };
    const std::vector<Row> rows = {
        {"over the web link", {"web"}, false, true},
        {"web link, the strip, mail link", {"web", "strip", "mail"}, true, false},
        {"web link straight onto the mail link", {"web", "mail"}, true, true},
        {"off a link onto the picture", {"mail", "picture"}, true, false},
        {"off a link onto another label", {"web", "version"}, false, true},
        {"off a link onto the title", {"web", "title"}, false, true},
        {"off a link onto the button", {"mail", "ok"}, true, false},
        {"both red, then bare panel", {"web", "mail", "panel"}, false, false},
        {"both red, then bare window", {"web", "mail", "window"}, false, false},
        {"both red, then the picture and back over bare window",
         {"web", "mail", "picture", "window"},
         false,
         false},
    };
    const QColor red = ui::toQColor(ui::clRed);
    const QColor blue = ui::toQColor(ui::clBlue);
    auto& about = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTest::mouseMove(window(), at("window")); // both blue to start
        ASSERT_EQ(color(about.Label1), blue);
        ASSERT_EQ(color(about.Label2), blue);
        for (const char* spot : row.moves)
            QTest::mouseMove(window(), at(spot));
        EXPECT_EQ(color(about.Label1), row.mailRed ? red : blue);
        EXPECT_EQ(color(about.Label2), row.webRed ? red : blue);
    }
}

TEST_F(aboutbox, WhileTheLeftButtonIsHeldMovesBelongToThePressedControl) {
    auto& about = open();
    QTest::mouseMove(window(), at("mail"));
    QTest::mousePress(window(), Qt::LeftButton, {}, at("mail"));
    // Over bare panel and the other link: only the captured mail link hears the moves.
    QTest::mouseMove(window(), at("panel"));
    QTest::mouseMove(window(), at("web"));
    EXPECT_EQ(color(about.Label1), ui::toQColor(ui::clRed));
    EXPECT_EQ(color(about.Label2), ui::toQColor(ui::clBlue));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at("web"));
    EXPECT_EQ(shell.opened, std::vector<std::string>{Mail});
}

TEST_F(aboutbox, EnterPressesOkAndEscapeDoesNothing) {
    auto& about = open();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_TRUE(about.isVisible());
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(helpform, WindowAndLines) {
    ui::THelpForm help;
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Command string options (sic!)"));
    EXPECT_EQ(help.size(), QSize(ui::THelpForm::ClientWidth, ui::THelpForm::ClientHeight));
    EXPECT_FALSE(help.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(help.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(help.Bevel1->geometry(), QRect(8, 8, 313, 81));

    struct Line {
        ui::TLabel3D* label;
        const char* name;
        QString caption;
        QPoint at;
        ui::TColor color;
    };
    for (const Line& line : std::vector<Line>{
             {help.Label3D1,
              "Label3D1",
              QStringLiteral("Usage:  ZIRUDA [options], where"),
              {16, 16},
              ui::clNavy},
             {help.Label3D2,
              "Label3D2",
              QStringLiteral("-? - this help"),
              {71, 32},
              ui::clWindowText},
             {help.Label3D3,
              "Label3D3",
              QStringLiteral("-T - clear TEMP dir"),
              {71, 48},
              ui::clWindowText},
             {help.Label3D4,
              "Label3D4",
              QStringLiteral("-E - batch erase TEMP filez"),
              {71, 64},
              ui::clWindowText},
         }) {
        SCOPED_TRACE(line.name);
        EXPECT_EQ(line.label->objectName(), QLatin1String(line.name));
        EXPECT_EQ(line.label->caption(), line.caption);
        EXPECT_EQ(line.label->pos(), line.at);
        EXPECT_EQ(line.label->fontColor(), line.color);
        EXPECT_EQ(line.label->bevel(), ui::bvLowered);
        EXPECT_EQ(line.label->shadowSize(), 1);
        EXPECT_FALSE(line.label->transparent());
        EXPECT_TRUE(line.label->autoSize());
        EXPECT_EQ(line.label->alignment(), ui::taLeftJustify);
        EXPECT_EQ(line.label->font().pixelSize(), 13);
        EXPECT_TRUE(line.label->font().bold());
        EXPECT_TRUE(line.label->font().fixedPitch() || QFontInfo(line.label->font()).fixedPitch());
        // Inside the frame.
        EXPECT_TRUE(help.Bevel1->geometry().contains(line.label->geometry())) << line.name;
    }

    EXPECT_EQ(help.Button1->text(), QStringLiteral("I'm read it"));
    EXPECT_EQ(help.Button1->geometry(), QRect(127, 96, 75, 25));
    EXPECT_EQ(QApplication::focusWidget(), help.Button1);
}

TEST(helpform, EscapeStaysEnterAndSpacePressTheButton) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        ui::THelpForm help;
        help.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
        QTest::keyClick(&help, Qt::Key_Escape);
        EXPECT_TRUE(help.isVisible());
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_FALSE(help.isVisible()) << key;
        EXPECT_EQ(help.result(), QDialog::Accepted);
    }
}

} // namespace
