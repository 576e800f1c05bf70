// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "core/settingsstore.h"
#include "engine/passstate.h"
#include "gui/mainform.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using testsupport::ShownBox;

namespace {

class MainFormTest : public testsupport::HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        for (const char* d : {"c", "d", "e", "f", "g"})
            testsupport::makeDirs(root() + "/drives/" + d);
        app::ZirudaApplication::instance()->setMessageBoxes(&boxes);
    }
    void TearDown() override {
        app::ZirudaApplication::instance()->setMessageBoxes(nullptr);
        form.reset();
        HermeticTest::TearDown();
    }

    // Creates the window over a drive map; `layout` names folders under drives/.
    app::TForm1&
    create(const std::string& layout = "C=c;D=d:cdrom;E=e:removable;F=f:remote;G=g:ramdisk",
           QStringList parameters = {QStringLiteral("-x")}) {
        std::string full;
        size_t start = 0;
        while (start < layout.size()) {
            size_t end = layout.find(';', start);
            if (end == std::string::npos)
                end = layout.size();
            const std::string item = layout.substr(start, end - start);
            full += (full.empty() ? "" : ";") + item.substr(0, 2) + root() + "/drives/" +
                    item.substr(2);
            start = end + 1;
        }
        auto drives = platform::DriveMap::parse(full);
        EXPECT_TRUE(drives.has_value()) << full;
        services = std::make_unique<ui::Services>(ui::Services{
            boxes, beeper, shell, drives.value_or(platform::DriveMap()), std::move(parameters)});
        form = std::make_unique<app::TForm1>(*services);
        return *form;
    }

    template <typename T> T* find(const char* name) {
        T* child = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QStringList driveItems() {
        QStringList out;
        auto* list = find<QListWidget>("CheckListBox1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "");
        return out;
    }

    static std::string storedValue(const std::string& name) {
        platform::RegKey key;
        platform::RegValue value;
        if (platform::RegKey::open(platform::RegRoot::CurrentUser, settings::SettingsKey, key) !=
                platform::ERROR_SUCCESS ||
            key.queryValue(name, value) != platform::ERROR_SUCCESS)
            return "<missing>";
        return std::string(value.data.begin(), value.data.end() - (value.data.empty() ? 0 : 1));
    }

    static void putValue(const std::string& name, uint32_t type, std::vector<uint8_t> data) {
        platform::RegKey key;
        ASSERT_EQ(
            platform::RegKey::create(platform::RegRoot::CurrentUser, settings::SettingsKey, key),
            platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setValue(name, type, data), platform::ERROR_SUCCESS);
    }

    testsupport::ScriptedBoxes boxes;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingShell shell;
    std::unique_ptr<ui::Services> services;
    std::unique_ptr<app::TForm1> form;
};

TEST_F(MainFormTest, LayoutAndControls) {
    auto& window = create();
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("SUPER TREBO"));
    EXPECT_EQ(app::ApplicationTitle, QStringLiteral("Super Trebo 2000"));
    EXPECT_EQ(window.centralWidget()->height() + window.statusBar()->height(), 257);
    EXPECT_EQ(window.width(), 530);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);

    struct Button {
        const char* name;
        QString hint;
        bool enabled;
    };
    const std::vector<Button> buttons = {
        {"SpeedButton2", QStringLiteral("Уборка мусора"), true},
        {"SpeedButton4", QStringLiteral("Очистить папку временных файлов"), true},
        {"SpeedButton11", QStringLiteral("Остановить очистку"), false},
        {"SpeedButton1", QStringLiteral("Настройки"), true},
        {"SpeedButton3", QStringLiteral("Выход"), true},
    };
    int left = -1;
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = find<QToolButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), b.hint);
        EXPECT_EQ(button->isEnabled(), b.enabled);
        EXPECT_EQ(button->size(), QSize(51, 56));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_GT(button->x(), left); // in table order from the left
        left = button->x();
    }
    EXPECT_LT(find<QLabel>("Image1")->x(), find<QToolButton>("SpeedButton3")->x());
    EXPECT_EQ(find<QWidget>("ControlBar1")->height(), 62);
    EXPECT_EQ(find<QWidget>("CheckListBox1")->width(), 63);
    EXPECT_EQ(find<QWidget>("StringGrid1")->size(), QSize(467, 173));
    EXPECT_EQ(find<QTableView>("StringGrid1")->columnWidth(0), 463);
    EXPECT_TRUE(find<QWidget>("ListBox2")->isHidden());
    EXPECT_EQ(find<QStatusBar>("StatusBar1")->height(), 22);

    struct Item {
        const char* name;
        QString text;
        QKeySequence shortcut;
    };
    for (const auto& item :
         std::vector<Item>{{"N2", QStringLiteral("Поиск"), QKeySequence(Qt::Key_F3)},
                           {"N3", QStringLiteral("Очистка"), QKeySequence(Qt::Key_F8)},
                           {"N5", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_X)},
                           {"N9", QStringLiteral("Настройки"), QKeySequence(Qt::CTRL | Qt::Key_O)},
                           {"N8", QStringLiteral("Помощь"), QKeySequence(Qt::Key_F1)},
                           {"N7", QStringLiteral("О программе..."), QKeySequence()}}) {
        SCOPED_TRACE(item.name);
        auto* action = find<QAction>(item.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), item.text);
        EXPECT_EQ(action->shortcut(), item.shortcut);
    }
    QStringList menus;
    for (QAction* menu : window.menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Работа"), QStringLiteral("Опции"),
                                  QStringLiteral("&?")}));
}

TEST_F(MainFormTest, FirstStartWritesDefaultsAndListsEveryDriveButCdRom) {
    create();
    EXPECT_EQ(driveItems(), (QStringList{"C:", "E:", "F:", "G:"}));
    settings::Settings store;
    std::vector<settings::MaskEntry> masks;
    EXPECT_EQ(settings::readMaskList(store, masks), 2);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0].mask, "*.bak");
    EXPECT_EQ(masks[1].mask, "*.tmp");
    form->FormActivate();
    EXPECT_EQ(driveItems(), (QStringList{"C:", "E:", "F:", "G:"})); // nothing checked
    EXPECT_EQ(storedValue("C:"), "<missing>");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainFormTest, OnlyCdRomAndC) {
    create("D=d:cdrom;C=c;E=e:cdrom");
    EXPECT_EQ(driveItems(), QStringList{"C:"});
}

TEST_F(MainFormTest, CheckMarksAreRestoredAndEveryListedDriveIsRewritten) {
    putValue("E:", platform::REG_SZ, {'1', 0});
    putValue("Z:", platform::REG_SZ, {'1', 0}); // a drive that is gone keeps its value
    create();
    form->FormActivate();
    EXPECT_EQ(driveItems(), (QStringList{"C:", "E:+", "F:", "G:"}));
    EXPECT_EQ(storedValue("C:"), "<missing>"); // restoring writes nothing

    auto* list = find<QListWidget>("CheckListBox1");
    list->item(0)->setCheckState(Qt::Checked); // the user toggles C:
    EXPECT_EQ(storedValue("C:"), "1");
    EXPECT_EQ(storedValue("E:"), "1");
    EXPECT_EQ(storedValue("F:"), "0");
    EXPECT_EQ(storedValue("G:"), "0");
    EXPECT_EQ(storedValue("Z:"), "1");
}

// A mark belongs to the folder its letter named when it was made: under another map the drive
// shows unchecked, the mark stays for its folder until the user checks the letter again, and a
// mark kept before marks had folders gets the folder its letter names at the first start.
TEST_F(MainFormTest, AMarkMadeForAnotherFolderShowsUnchecked) {
    const std::string c = root() + "/drives/c", e = root() + "/drives/e";
    putValue("C:", platform::REG_SZ, {'1', 0});
    const std::string other = root() + "/drives/d";
    putValue("C:Folder", platform::REG_SZ, std::vector<uint8_t>(other.begin(), other.end() + 1));
    putValue("E:", platform::REG_SZ, {'1', 0}); // kept without a folder
    create();
    form->FormActivate();
    EXPECT_EQ(driveItems(), (QStringList{"C:", "E:+", "F:", "G:"}));
    EXPECT_EQ(storedValue("E:Folder"), e);
    EXPECT_EQ(storedValue("C:Folder"), other);

    auto* list = find<QListWidget>("CheckListBox1");
    list->item(2)->setCheckState(Qt::Checked); // F: toggled: C:'s mark stays for its folder
    EXPECT_EQ(storedValue("C:"), "1");
    EXPECT_EQ(storedValue("C:Folder"), other);
    EXPECT_EQ(storedValue("F:Folder"), root() + "/drives/f");
    list->item(0)->setCheckState(Qt::Checked); // checked again: now for what C: names
    EXPECT_EQ(storedValue("C:"), "1");
    EXPECT_EQ(storedValue("C:Folder"), c);
    form->FormActivate();
    EXPECT_EQ(driveItems(), (QStringList{"C:+", "E:+", "F:+", "G:"}));
}

TEST_F(MainFormTest, ActivationWorkRunsEvenWhenTheWindowIsNeverActivated) {
    putValue("E:", platform::REG_SZ, {'1', 0});
    auto& window = create();
    // Shown, as far as the window knows, but never made active.
    QShowEvent shown;
    QApplication::sendEvent(&window, &shown);
    ASSERT_FALSE(window.isActiveWindow());
    const QStringList expected{"C:", "E:+", "F:", "G:"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return driveItems() == expected; }, 5000))
        << driveItems().join(u' ').toStdString();
}

TEST_F(MainFormTest, StoreErrorIsShownAndTheWindowRunsOn) {
    putValue("C:", platform::REG_DWORD, {1, 0, 0, 0});
    create();
    // Through the event loop, as activation runs it.
    QTimer::singleShot(0, form.get(), &app::TForm1::FormActivate);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.messages(), QStringList{QStringLiteral("Invalid data type for 'C:'")});
    find<QAction>("N8")->trigger();
    EXPECT_EQ(boxes.messages().size(), 2);
}

TEST_F(MainFormTest, HelpBeepsThenSaysItIsMissing) {
    create();
    find<QAction>("N8")->trigger();
    EXPECT_EQ(beeper.beeps, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, ShownBox::Message);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Извините, но в данной версии помощь все еще отсутствует!"));
}

TEST_F(MainFormTest, ExitCommandsCloseTheWindow) {
    for (const char* command : {"N5", "SpeedButton3"}) {
        SCOPED_TRACE(command);
        auto& window = create();
        window.show();
        ASSERT_TRUE(window.isVisible());
        if (auto* action = form->findChild<QAction*>(QLatin1String(command)))
            action->trigger();
        else
            find<QToolButton>(command)->click();
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(MainFormTest, BusyAndIdleStates) {
    auto& window = create();
    window.SetBusyState();
    find<QWidget>("CheckListBox1")->setEnabled(false);
    EXPECT_FALSE(find<QWidget>("SpeedButton2")->isEnabled());
    EXPECT_FALSE(find<QWidget>("SpeedButton4")->isEnabled());
    EXPECT_FALSE(find<QWidget>("SpeedButton3")->isEnabled());
    EXPECT_TRUE(find<QWidget>("SpeedButton11")->isEnabled());
    EXPECT_TRUE(find<QAction>("N3")->isEnabled());
    window.SetIdleState();
    for (const char* name : {"SpeedButton2", "SpeedButton4", "SpeedButton3", "CheckListBox1"})
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(find<QWidget>("SpeedButton11")->isEnabled());
}

TEST_F(MainFormTest, ReportGridHasNoLinesAndScrollsByWholeRows) {
    auto& window = create();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* grid = find<QTableView>("StringGrid1");
    EXPECT_FALSE(grid->showGrid());

    // An empty report is an empty field: no lines, no box around the first row.
    QCoreApplication::processEvents();
    const QImage empty = grid->viewport()->grab().toImage();
    const QRgb field = empty.pixel(empty.width() / 2, empty.height() / 2);
    int marked = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            marked += empty.pixel(x, y) != field;
    EXPECT_EQ(marked, 0);

    // Following the tail of a long report leaves a whole row at the top and the last one in
    // full view.
    window.report().setFollowReport(true);
    for (int line = 0; line < 100; ++line) {
        window.report().AppendReportLine(QStringLiteral("Нашел: C:\\%1.bak").arg(line));
        window.report().FollowReportTail();
    }
    QCoreApplication::processEvents();
    const int top = grid->rowAt(0);
    EXPECT_GT(top, 0);
    EXPECT_EQ(grid->rowViewportPosition(top), 0);
    EXPECT_LE(grid->rowViewportPosition(99) + grid->rowHeight(99), grid->viewport()->height());
}

TEST_F(MainFormTest, DropDownMenusUseTheMenuBarFont) {
    auto& window = create();
    const QFont barFont = window.menuBar()->font();
    EXPECT_EQ(barFont, window.font());
    for (QAction* entry : window.menuBar()->actions()) {
        SCOPED_TRACE(entry->text().toStdString());
        ASSERT_NE(entry->menu(), nullptr);
        EXPECT_EQ(entry->menu()->font(), barFont);
        EXPECT_EQ(QFontInfo(entry->menu()->font()).family(), QFontInfo(barFont).family());
    }
}

// The purge and the stop have keys of their own, which work exactly while their buttons do;
// screen readers hear each toolbar button's hint as its name and the key in its description.
TEST_F(MainFormTest, PurgeAndStopKeysFollowTheirButtons) {
    // A temporary folder on drive C:, so that the purge gets as far as its question.
    testsupport::makeDirs(root() + "/drives/c/tmp");
    env().set("TMPDIR", root() + "/drives/c/tmp");
    auto& window = create();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Button {
        const char* name;
        QString description;
    };
    for (const auto& b : std::vector<Button>{
             {"SpeedButton2", QStringLiteral("Уборка мусора (F8)")},
             {"SpeedButton4", QStringLiteral("Очистить папку временных файлов (Ctrl+T)")},
             {"SpeedButton11", QStringLiteral("Остановить очистку (Esc)")},
             {"SpeedButton1", QStringLiteral("Настройки (Ctrl+O)")},
             {"SpeedButton3", QStringLiteral("Выход (Alt+X)")}}) {
        SCOPED_TRACE(b.name);
        auto* button = find<QToolButton>(b.name);
        EXPECT_EQ(button->accessibleName(), button->toolTip());
        EXPECT_EQ(button->accessibleDescription(), b.description);
    }

    // Idle: Escape has nothing to stop, Ctrl+T asks the purge's question (answered No).
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }, 300));
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }, 5000));
    EXPECT_EQ(boxes.shown[0].kind, ShownBox::Information);
    EXPECT_TRUE(
        boxes.shown[0].text.contains(QStringLiteral("C:\\tmp\\ ] будет полностью удалено")));

    // Busy: the purge button is disabled, and so is its key.
    boxes.shown.clear();
    window.SetBusyState();
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(QTest::qWaitFor([&] { return !boxes.shown.empty(); }, 300));
    window.SetIdleState();
}

} // namespace
