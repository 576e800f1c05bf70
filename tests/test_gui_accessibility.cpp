// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT

// What a screen reader learns about the windows: every control a user can operate has a name,
// and the 3D labels read out their captions.

#include "gui/label3d.h"
#include "tests/support/windows.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <set>

namespace {

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString accessibleName(QObject* object) {
    QAccessibleInterface* face = accessible(object);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// Roles of things a user operates; scroll bars belong to their views and are left out.
bool interactive(const QWidget& widget, QAccessible::Role role) {
    static const std::set<QAccessible::Role> operated = {
        QAccessible::PushButton, QAccessible::CheckBox,     QAccessible::RadioButton,
        QAccessible::ComboBox,   QAccessible::List,         QAccessible::Table,
        QAccessible::Tree,       QAccessible::EditableText, QAccessible::SpinBox,
        QAccessible::Slider,     QAccessible::ButtonMenu,   QAccessible::ButtonDropDown,
        QAccessible::PageTabList};
    return operated.count(role) ||
           (widget.focusPolicy() != Qt::NoFocus && role != QAccessible::ScrollBar);
}

// The controls of `window` a user can reach that a screen reader could not name.
QStringList unnamedControls(QWidget& window) {
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        QAccessibleInterface* face = accessible(widget);
        if (!face || !interactive(*widget, face->role()))
            continue;
        if (face->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << widget->metaObject()->className() + QStringLiteral(" ") +
                           widget->objectName();
    }
    return unnamed;
}

using AccessibilityTest = testsupport::ProgramWindowsTest;

TEST_F(AccessibilityTest, EveryControlAUserCanOperateHasAName) {
    for (const auto& window : testsupport::programWindows(*services)) {
        SCOPED_TRACE(window.name);
        const std::unique_ptr<QWidget> widget = window.make();
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        EXPECT_EQ(unnamedControls(*widget), QStringList());
        EXPECT_EQ(accessibleName(widget.get()), window.title);
        // Menu commands are named by their texts.
        for (QMenu* menu : widget->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                EXPECT_TRUE(action->isSeparator() || !action->text().isEmpty());
    }
}

// The walk above fails on a control without a name; a look at the check itself.
TEST_F(AccessibilityTest, TheWalkFindsAnUnnamedControl) {
    QWidget window;
    auto* named = new QPushButton(QStringLiteral("&Да"), &window);
    auto* bare = new QPushButton(&window);
    bare->setObjectName(QStringLiteral("bare"));
    window.show();
    EXPECT_EQ(accessibleName(named), QStringLiteral("Да"));
    EXPECT_EQ(unnamedControls(window), QStringList{QStringLiteral("QPushButton bare")});
}

// Controls without a caption of their own carry the text that stands for them on screen.
TEST_F(AccessibilityTest, ControlsNamedByTheTextBesideThem) {
    settings::TOptionForm dialog(*services);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    struct Row {
        const char* control;
        QString name;
    };
    for (const auto& row : std::vector<Row>{
             {"Edit1", QStringLiteral("Введите типы файлов, которые вам не нужны")},
             {"CheckBox3", QStringLiteral("предупреждать об очистке TMP")},
             {"CheckListBox1", QStringLiteral("Типы файлов")},
             {"Button3", QStringLiteral("Применить")},
         }) {
        SCOPED_TRACE(row.control);
        QWidget* control = dialog.findChild<QWidget*>(QLatin1String(row.control));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(accessibleName(control), row.name);
    }
    app::TForm1 form(*services);
    EXPECT_EQ(accessibleName(form.findChild<QWidget*>(QStringLiteral("CheckListBox1"))),
              QStringLiteral("Диски"));
    EXPECT_EQ(accessibleName(form.findChild<QWidget*>(QStringLiteral("StringGrid1"))),
              QStringLiteral("Отчет"));
    QAccessibleInterface* stop =
        accessible(form.findChild<QWidget*>(QStringLiteral("SpeedButton11")));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(QAccessible::Name), QStringLiteral("Остановить очистку"));
    EXPECT_EQ(stop->text(QAccessible::Description), QStringLiteral("Остановить очистку (Esc)"));
}

// A 3D label is static text that reads as its caption looks, in every window that has one.
TEST_F(AccessibilityTest, ThreeDLabelsReadOutTheirCaptions) {
    for (const auto& window : testsupport::programWindows(*services)) {
        SCOPED_TRACE(window.name);
        const std::unique_ptr<QWidget> widget = window.make();
        for (ui::TLabel3D* label : widget->findChildren<ui::TLabel3D*>()) {
            SCOPED_TRACE(label->objectName().toStdString());
            QAccessibleInterface* face = accessible(label);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::StaticText);
            EXPECT_FALSE(label->caption().isEmpty());
            EXPECT_EQ(face->text(QAccessible::Name), label->caption());
        }
    }
    struct Row {
        const char* label;
        QString caption;
        bool showAccelChar;
        QString spoken;
    };
    for (const auto& row : std::vector<Row>{
             {"accelerator mark", QStringLiteral("&Убрано"), true, QStringLiteral("Убрано")},
             {"drawn ampersand", QStringLiteral("A && B"), true, QStringLiteral("A & B")},
             {"marks drawn as they stand", QStringLiteral("A & B"), false, QStringLiteral("A & B")},
             {"two lines", QStringLiteral("Не\r\nубрано"), true, QStringLiteral("Не убрано")},
         }) {
        SCOPED_TRACE(row.label);
        ui::TLabel3D label;
        label.setShowAccelChar(row.showAccelChar);
        label.setCaption(row.caption);
        EXPECT_EQ(accessibleName(&label), row.spoken);
    }
}

} // namespace
