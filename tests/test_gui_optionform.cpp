// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The settings dialog: its controls, the mask list edits, Apply and Cancel against a real hive,
// and the logon-run entry in a real autostart folder.

#include "app/application.h"
#include "core/settingsstore.h"
#include "gui/mainform.h"
#include "gui/optionform.h"
#include "platform/registry.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using settings::TOptionForm;
using testsupport::ShownBox;
namespace fs = std::filesystem;

namespace {

const QString ListError = QStringLiteral("List index out of bounds (-1)");
const QString BatchError = QStringLiteral("Failed to set data for 'ZIrudaBatch'");

QString madMessage(const QString& mask) {
    return QStringLiteral("Вы что, с ума сошли - удалять файлы по маске [") + mask +
           QStringLiteral("] ?\?!"); // "?\?": not a trigraph
}

// The arguments of a desktop entry's Exec value: string escapes first, then the quoting of
// arguments (a backslash inside quotes takes the next character literally).
std::vector<std::string> execArguments(const std::string& exec) {
    std::string text;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '\\' || i + 1 == exec.size()) {
            text += exec[i];
            continue;
        }
        const char next = exec[++i];
        const std::map<char, char> escapes = {
            {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        text += escapes.count(next) ? std::string(1, escapes.at(next)) : std::string{'\\', next};
    }
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size())
            current += text[++i];
        else if (c == '"')
            quoted = !quoted, inArgument = true;
        else if (c == ' ' && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear(), inArgument = false;
        } else
            current += c, inArgument = true;
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

// Key -> raw value of a desktop entry's lines.
std::map<std::string, std::string> desktopKeys(const std::string& content) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (const size_t equals = line.find('='); equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

class optionform : public testsupport::HermeticTest {
protected:
    // The configuration folder, the hive's folder and its files become the unprivileged user's,
    // as they are for a user who runs the dialog: a hive in another user's folder is refused.
    void giveSettingsToNobody() {
        const auto give = [](const std::string& path) {
            ASSERT_EQ(::chown(path.c_str(), testsupport::kNobody, testsupport::kNobody), 0) << path;
        };
        give(configDir());
        const std::string hiveFolder = configDir() + "/ziruda";
        if (!testsupport::exists(hiveFolder))
            return;
        give(hiveFolder);
        for (const auto& file : std::filesystem::directory_iterator(hiveFolder))
            give(file.path());
    }
    void SetUp() override {
        HermeticTest::SetUp();
        // "D:" covers the folder above the test program, so the entry names that program's
        // folder by a drive path with a folder in it.
        const QFileInfo programDir(QCoreApplication::applicationDirPath());
        programFolder = programDir.canonicalFilePath().toStdString();
        const std::string driveD = QFileInfo(programDir.canonicalFilePath()).path().toStdString();
        windowsFolder = "D:\\" + programDir.fileName().toStdString();
        env().set("ZIRUDA_DRIVES", "C=" + driveDir() + ";D=" + driveD);
        app::ZirudaApplication::instance()->setMessageBoxes(&boxes);
    }
    void TearDown() override {
        form.reset();
        app::ZirudaApplication::instance()->setMessageBoxes(nullptr);
        HermeticTest::TearDown();
    }

    ui::Services& services() {
        if (!services_)
            services_ = std::make_unique<ui::Services>(
                ui::Services{boxes, beeper, shell, platform::DriveMap::load(), {}});
        return *services_;
    }

    // A fresh dialog, shown, so that its load has run.
    TOptionForm& open() {
        form.reset();
        form = std::make_unique<TOptionForm>(services());
        form->show();
        return *form;
    }

    template <typename T> T* find(const char* name) {
        T* child = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QLineEdit* edit() { return find<QLineEdit>("Edit1"); }
    QListWidget* list() { return find<QListWidget>("CheckListBox1"); }
    QCheckBox* box(const char* name) { return find<QCheckBox>(name); }

    // Through a real click, so that an error leaving the handler meets the general handler.
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    void clickItem(int row) {
        QListWidget* l = list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(row)).center());
    }
    // Types text the way a keyboard does, one character at a time.
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit(), Qt::Key_unknown, QString(c), {});
    }

    // The list as "mask" or "mask+" for a checked one.
    QStringList items() {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text() +
                       (list()->item(i)->checkState() == Qt::Checked ? "+" : "");
        return out;
    }

    static void storeMasks(const std::vector<settings::MaskEntry>& masks) {
        settings::Settings store;
        settings::writeMaskList(store, masks);
    }
    // Every value of a key of the hive as "name=text" in enumeration order.
    static std::vector<std::string> stored(const std::string& path) {
        platform::RegKey key;
        std::vector<platform::RegValue> values;
        if (platform::RegKey::open(platform::RegRoot::CurrentUser, path, key) !=
            platform::ERROR_SUCCESS)
            return {"<no key>"};
        key.values(values);
        std::vector<std::string> out;
        for (const auto& v : values)
            out.push_back(v.name + "=" +
                          std::string(v.data.begin(), v.data.end() - (v.data.empty() ? 0 : 1)));
        return out;
    }
    static std::vector<std::string> storedSwitches() {
        return stored(std::string(settings::SettingsKey));
    }
    static std::vector<std::string> storedMasks() {
        return stored(std::string(settings::SettingsKey) + "\\ToKill");
    }
    static void clearSwitches() {
        platform::RegKey key;
        ASSERT_EQ(
            platform::RegKey::create(platform::RegRoot::CurrentUser, settings::SettingsKey, key),
            platform::ERROR_SUCCESS);
        for (const char* name : {"ShowAbout", "SReport", "AlertTMP", "ConfirmEach"})
            key.deleteValue(name);
    }
    static void putSwitch(const std::string& name, uint32_t type, std::vector<uint8_t> data) {
        platform::RegKey key;
        ASSERT_EQ(
            platform::RegKey::create(platform::RegRoot::CurrentUser, settings::SettingsKey, key),
            platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setValue(name, type, data), platform::ERROR_SUCCESS);
    }
    // A raw value in the settings key ("") or one of its sections, as a hand or a tool puts it.
    static void putValue(const std::string& section, const std::string& name, uint32_t type,
                         std::vector<uint8_t> data) {
        std::string path(settings::SettingsKey);
        if (!section.empty())
            path += "\\" + section;
        platform::RegKey key;
        ASSERT_EQ(platform::RegKey::create(platform::RegRoot::CurrentUser, path, key),
                  platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setValue(name, type, data), platform::ERROR_SUCCESS);
    }
    static void putBatch(const std::string& text) {
        platform::RegKey run;
        ASSERT_EQ(
            platform::RegKey::open(platform::RegRoot::LocalMachine, platform::RunKeyPath, run),
            platform::ERROR_SUCCESS);
        ASSERT_EQ(run.setString("ZIrudaBatch", text), platform::ERROR_SUCCESS);
    }
    std::string entryFile() const { return autostartDir() + "/ZIrudaBatch.desktop"; }

    std::string programFolder; // POSIX
    std::string windowsFolder; // the same through the drive map
    testsupport::ScriptedBoxes boxes;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingShell shell;
    std::unique_ptr<ui::Services> services_;
    std::unique_ptr<TOptionForm> form;
};

TEST_F(optionform, WindowControlsAndTabOrder) {
    TOptionForm& dialog = open();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("OptionForm"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(dialog.size(), QSize(399, 282));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // a fixed border
    const Qt::WindowFlags flags = dialog.windowFlags();
    for (Qt::WindowType icon :
         {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
          Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags & icon) << icon;
    EXPECT_EQ(dialog.font().pixelSize(), 11);

    struct Control {
        const char* name;
        const char* parent;
        QRect place;
        QString text;
        QString hint;
    };
    const std::vector<Control> controls = {
        {"Label2", "OptionForm", {4, 4, 145, 29}, "Введите типы файлов, которые вам не нужны", ""},
        {"Edit1", "OptionForm", {4, 36, 145, 21}, "", ""},
        {"CheckListBox1", "OptionForm", {4, 64, 145, 186}, "", "Отметьте галочкой, какие удалять"},
        {"Button1", "OptionForm", {156, 56, 73, 25}, "Добавить", ""},
        {"Button2", "OptionForm", {156, 92, 73, 25}, "Удалить", ""},
        {"Button3", "OptionForm", {102, 254, 75, 25}, "Применить", ""},
        {"Button4", "OptionForm", {222, 254, 75, 25}, "Отмена", ""},
        {"Panel1", "OptionForm", {236, 4, 161, 245}, "", ""},
        {"CheckBox1",
         "Panel1",
         {10, 12, 133, 17},
         "показывать заставку",
         "Показ заставки во время запуска"},
        {"CheckBox2", "Panel1", {10, 32, 141, 17}, "слежение за отчетом", "Прокручивать отчет"},
        {"CheckBox3", "Panel1", {10, 52, 129, 17}, "предупреждать об", ""},
        {"Label1", "Panel1", {28, 68, 66, 13}, "очистке TMP", ""},
        {"CheckBox6",
         "Panel1",
         {10, 82, 143, 17},
         "подтверждать удаление",
         "Подтверждать удаление каждого удаляемого файла"},
        {"GroupBox1",
         "Panel1",
         {8, 124, 145, 113},
         " - Автоматизация - ",
         "Выполняется очистка при запуске Windows"},
        {"CheckBox4", "GroupBox1", {8, 16, 129, 17}, "автоуборка файлов", ""},
        {"CheckBox5", "GroupBox1", {8, 36, 129, 17}, "автоочистка TMP", ""},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = find<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(c.parent));
        EXPECT_EQ(widget->geometry(), c.place);
        EXPECT_EQ(widget->toolTip(), c.hint);
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(widget))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(widget))
            text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(widget))
            text = g->title();
        else if (auto* e = qobject_cast<QLineEdit*>(widget))
            text = e->text();
        EXPECT_EQ(text, c.text);
        if (auto* b = qobject_cast<QPushButton*>(widget)) {
            EXPECT_FALSE(b->isDefault() || b->autoDefault());
        }
    }
    EXPECT_TRUE(find<QLabel>("Label2")->wordWrap());
    EXPECT_TRUE(find<QLabel>("Label2")->alignment() & Qt::AlignHCenter);

    QStringList order;
    QWidget* w = edit();
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != edit());
    EXPECT_EQ(order, (QStringList{"Edit1", "CheckListBox1", "Button1", "Button2", "Button3",
                                  "Button4", "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4",
                                  "CheckBox5", "CheckBox6"}));
}

TEST_F(optionform, FirstShowingReadsDefaultsAndTheStoredList) {
    storeMasks({{"*.bak", true}, {"*.tmp", false}, {"~*.*", true}});
    open();
    EXPECT_EQ(items(), (QStringList{"*.bak+", "*.tmp", "~*.*+"})); // stored order, not sorted
    for (int row = 0; row < list()->count(); ++row)
        EXPECT_EQ(list()->visualItemRect(list()->item(row)).height(), TOptionForm::ItemHeight);
    EXPECT_TRUE(edit()->text().isEmpty());
    EXPECT_TRUE(box("CheckBox1")->isChecked());
    EXPECT_TRUE(box("CheckBox2")->isChecked());
    EXPECT_TRUE(box("CheckBox3")->isChecked());
    EXPECT_FALSE(box("CheckBox6")->isChecked());
    EXPECT_FALSE(box("CheckBox4")->isChecked());
    EXPECT_FALSE(box("CheckBox5")->isChecked());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(storedSwitches(), std::vector<std::string>{}); // the load writes nothing
}

TEST_F(optionform, StoredSwitchesAreShown) {
    putSwitch("ShowAbout", platform::REG_SZ, {'0', 0});
    putSwitch("SReport", platform::REG_SZ, {'a', 'b', 'c', 0}); // not a number: the default
    putSwitch("AlertTMP", platform::REG_SZ, {'0', 0});
    putSwitch("ConfirmEach", platform::REG_SZ, {'2', 0});
    open();
    EXPECT_FALSE(box("CheckBox1")->isChecked());
    EXPECT_TRUE(box("CheckBox2")->isChecked());
    EXPECT_FALSE(box("CheckBox3")->isChecked());
    EXPECT_TRUE(box("CheckBox6")->isChecked());
}

TEST_F(optionform, EditLowersEveryLetterTyped) {
    open();
    type(QStringLiteral("*.EXE"));
    EXPECT_EQ(edit()->text(), QStringLiteral("*.exe"));
    // Cyrillic too, and the cursor stays where the typing goes on.
    edit()->clear();
    type(QStringLiteral("ЖУР"));
    edit()->setCursorPosition(0);
    type(QStringLiteral("*.Ё"));
    EXPECT_EQ(edit()->text(), QStringLiteral("*.ёжур"));
    EXPECT_EQ(edit()->cursorPosition(), 3);
}

TEST_F(optionform, AddRefusesForbiddenEmptyAndDuplicateMasks) {
    struct Row {
        const char* label;
        QString typed;
        int beeps;
        QString message;
        QStringList after;
    };
    const QStringList stored = {"*.bak+", "*.TMP"};
    std::vector<Row> rows = {
        {"empty text", "", 1, "", stored},
        {"same mask in another case", "*.tmp", 1, "", stored},
        {"a forbidden mask with a blank", "*.exe ", 0, "", stored + QStringList{"*.exe "}},
        {"a forbidden mask extended", "*.exe1", 0, "", stored + QStringList{"*.exe1"}},
        {"a new mask", "*.log", 0, "", stored + QStringList{"*.log"}},
        {"a cyrillic mask", "*.ЖУР", 0, "", stored + QStringList{"*.жур"}},
        {"typed in upper case and forbidden", "*.EXE", 3, madMessage("*.exe"), stored},
    };
    for (const char* mask : {"*.exe", "*.com", "*.bat", "*.sys", "*.*", "*.drv"})
        rows.push_back({mask, mask, 3, madMessage(mask), stored});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        storeMasks({{"*.bak", true}, {"*.TMP", false}});
        open();
        boxes.shown.clear();
        beeper.beeps = 0;
        type(row.typed);
        click("Button1");
        EXPECT_EQ(beeper.beeps, row.beeps);
        EXPECT_EQ(boxes.messages(),
                  row.message.isEmpty() ? QStringList() : QStringList{row.message});
        EXPECT_EQ(items(), row.after);
        EXPECT_EQ(edit()->text(), row.typed.toLower()); // the edit keeps its text
        EXPECT_EQ(storedMasks(), (std::vector<std::string>{"=2", "*.bak=1", "*.TMP=0"}));
    }
}

TEST_F(optionform, RemoveRefusalsAndTheListError) {
    struct Row {
        const char* label;
        std::vector<settings::MaskEntry> stored;
        int select;   // row clicked, or -1
        QString edit; // the edit's text after the selection
        int beeps;
        QStringList messages;
        QStringList after;
    };
    const std::vector<settings::MaskEntry> two = {{"*.bak", true}, {"*.tmp", false}};
    const std::vector<Row> rows = {
        {"empty list", {}, -1, "*.bak", 1, {}, {}},
        {"empty edit", two, 1, "", 1, {}, {"*.bak+", "*.tmp"}},
        {"edit differs from the selected item", two, 1, "*.tm", 1, {}, {"*.bak+", "*.tmp"}},
        {"edit differs only in case", {{"*.BAK", false}}, 0, "*.bak", 1, {}, {"*.BAK"}},
        {"nothing selected", two, -1, "*.bak", 0, {ListError}, {"*.bak+", "*.tmp"}},
        {"selected item", two, 0, "*.bak", 0, {}, {"*.tmp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        storeMasks(row.stored);
        open();
        boxes.shown.clear();
        beeper.beeps = 0;
        if (row.select >= 0)
            clickItem(row.select);
        edit()->setText(row.edit);
        click("Button2");
        EXPECT_EQ(beeper.beeps, row.beeps);
        EXPECT_EQ(boxes.messages(), row.messages);
        EXPECT_EQ(items(), row.after);
        EXPECT_EQ(edit()->text(), row.edit);
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(optionform, SelectingAnItemFillsTheEditAndRemovingLeavesNothingSelected) {
    storeMasks({{"*.bak", true}, {"*.tmp", true}, {"*.old", false}});
    open();
    clickItem(1);
    EXPECT_EQ(edit()->text(), QStringLiteral("*.tmp"));
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(edit()->text(), QStringLiteral("*.old"));
    edit()->setText(QStringLiteral("x"));
    clickItem(2); // the item already selected
    EXPECT_EQ(edit()->text(), QStringLiteral("*.old"));
    EXPECT_EQ(items(), (QStringList{"*.bak+", "*.tmp+", "*.old"})); // checks are untouched

    click("Button2");
    EXPECT_EQ(items(), (QStringList{"*.bak+", "*.tmp+"}));
    EXPECT_EQ(edit()->text(), QStringLiteral("*.old"));
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    click("Button2"); // again: no item is selected any more
    EXPECT_EQ(boxes.messages(), QStringList{ListError});
}

TEST_F(optionform, ApplyWritesSwitchesThenTheListAfreshAndCloses) {
    storeMasks({{"*.bak", true}, {"*.tmp", true}, {"*.old", true}});
    TOptionForm& dialog = open();
    box("CheckBox1")->setChecked(false);
    box("CheckBox3")->setChecked(false);
    box("CheckBox6")->setChecked(true);
    clickItem(0);
    click("Button2");
    edit()->clear();
    type(QStringLiteral("*.ЛОГ"));
    click("Button1");
    list()->item(0)->setCheckState(Qt::Unchecked);
    list()->item(2)->setCheckState(Qt::Checked);
    click("Button3");

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(storedSwitches(), (std::vector<std::string>{"ShowAbout=0", "SReport=1", "AlertTMP=0",
                                                          "ConfirmEach=1"}));
    EXPECT_EQ(storedMasks(), (std::vector<std::string>{"=3", "*.tmp=0", "*.old=1", "*.лог=1"}));
    EXPECT_FALSE(testsupport::exists(entryFile())); // both automatic options off

    open();
    EXPECT_EQ(items(), (QStringList{"*.tmp", "*.old+", "*.лог+"}));
    EXPECT_FALSE(box("CheckBox1")->isChecked());
    EXPECT_TRUE(box("CheckBox6")->isChecked());
}

TEST_F(optionform, AnEmptyListStaysEmptyAtTheNextStart) {
    storeMasks({{"*.bak", true}});
    open();
    clickItem(0);
    click("Button2");
    click("Button3");
    EXPECT_EQ(storedMasks(), std::vector<std::string>{"=0"});

    // The next start of the program: no defaults come back.
    app::TForm1 mainWindow(services());
    EXPECT_EQ(storedMasks(), std::vector<std::string>{"=0"});
    open();
    EXPECT_EQ(items(), QStringList());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(optionform, CancelWritesNothing) {
    storeMasks({{"*.bak", true}});
    for (const char* how : {"Button4", "Escape"}) {
        SCOPED_TRACE(how);
        TOptionForm& dialog = open();
        type(QStringLiteral("*.log"));
        click("Button1");
        box("CheckBox4")->setChecked(true);
        box("CheckBox1")->setChecked(false);
        if (std::string(how) == "Escape")
            QTest::keyClick(edit(), Qt::Key_Escape);
        else
            click("Button4");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(storedMasks(), (std::vector<std::string>{"=1", "*.bak=1"}));
        EXPECT_EQ(storedSwitches(), std::vector<std::string>{});
        EXPECT_FALSE(testsupport::exists(entryFile()));
        open();
        EXPECT_EQ(items(), QStringList{"*.bak+"});
    }
}

TEST_F(optionform, EnterPressesNoButtonFromTheEdit) {
    open();
    type(QStringLiteral("*.log"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(items(), QStringList());
}

TEST_F(optionform, LogonEntryNamesTheProgramsFolder) {
    struct Row {
        const char* label;
        bool clean, purge;
        std::string switches;
    };
    const std::vector<Row> rows = {
        {"both", true, true, " /e /t"},
        {"cleaning", true, false, " /e"},
        {"purge", false, true, " /t"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        open();
        box("CheckBox4")->setChecked(row.clean);
        box("CheckBox5")->setChecked(row.purge);
        click("Button3");
        EXPECT_FALSE(form->isVisible());

        const std::string value = windowsFolder + "\\ziruda" + row.switches;
        platform::RegKey run;
        platform::RegValue stored;
        ASSERT_EQ(
            platform::RegKey::open(platform::RegRoot::LocalMachine, platform::RunKeyPath, run),
            platform::ERROR_SUCCESS);
        ASSERT_EQ(run.queryValue("ZIrudaBatch", stored), platform::ERROR_SUCCESS);
        EXPECT_EQ(stored.type, platform::REG_SZ);
        EXPECT_EQ(std::string(stored.data.begin(), stored.data.end()), value + '\0');

        const auto keys = desktopKeys(testsupport::readFile(entryFile()));
        ASSERT_TRUE(keys.count("Exec"));
        std::vector<std::string> expected = {programFolder + "/ziruda"};
        if (row.clean)
            expected.push_back("/e");
        if (row.purge)
            expected.push_back("/t");
        EXPECT_EQ(execArguments(keys.at("Exec")), expected);
        EXPECT_EQ(keys.at("Type"), "Application");
        if (testsupport::exists("/usr/bin/desktop-file-validate")) {
            const std::string check = "/usr/bin/desktop-file-validate '" + entryFile() + "' >&2";
            EXPECT_EQ(std::system(check.c_str()), 0);
        }

        open();
        EXPECT_EQ(box("CheckBox4")->isChecked(), row.clean);
        EXPECT_EQ(box("CheckBox5")->isChecked(), row.purge);
    }

    // Both off removes the entry; applying again with both off still succeeds.
    for (int pass = 0; pass < 2; ++pass) {
        open();
        box("CheckBox4")->setChecked(false);
        box("CheckBox5")->setChecked(false);
        click("Button3");
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(testsupport::exists(entryFile()));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(optionform, EntryFolderFollowsTheDriveMap) {
    struct Row {
        const char* label;
        std::string drives;
        std::string value;
    };
    const std::vector<Row> rows = {
        {"program folder is a drive root", "C=" + driveDir() + ";E=" + programFolder,
         "E:\\\\ziruda /e"},
        // The entry names the program by its own path whatever the map.
        {"no drive covers the program folder", "C=" + driveDir(), programFolder + "/ziruda /e"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        env().set("ZIRUDA_DRIVES", row.drives);
        services_.reset();
        boxes.shown.clear();
        open();
        box("CheckBox4")->setChecked(true);
        click("Button3");
        platform::RegKey run;
        platform::RegValue stored;
        ASSERT_EQ(
            platform::RegKey::open(platform::RegRoot::LocalMachine, platform::RunKeyPath, run),
            platform::ERROR_SUCCESS);
        EXPECT_FALSE(form->isVisible());
        ASSERT_EQ(run.queryValue("ZIrudaBatch", stored), platform::ERROR_SUCCESS);
        EXPECT_EQ(std::string(stored.data.begin(), stored.data.end()), row.value + '\0');
        const auto keys = desktopKeys(testsupport::readFile(entryFile()));
        EXPECT_EQ(execArguments(keys.at("Exec")),
                  (std::vector<std::string>{programFolder + "/ziruda", "/e"}));
        run.deleteValue("ZIrudaBatch");
    }
}

TEST_F(optionform, LoadChecksTheOptionsByTheEntrysLastCharacters) {
    struct Row {
        std::string value;
        bool clean, purge;
    };
    const std::vector<Row> rows = {
        {"C:\\ziruda /e", true, false},   {"C:\\ziruda /t", false, true},
        {"C:\\ziruda /e /t", true, true}, {"C:\\ziruda /t /e", true, true},
        {"C:\\ziruda /E", false, false},  {"C:\\ziruda /T /E", false, false},
        {"C:\\ziruda", false, false},     {"C:\\ziruda /e /x", true, false},
        {"C:\\ziruda -e", false, false},  {"/e", true, false},
        {"C:\\ziruda /ex", false, false}, {"C:\\Очистка\\ziruda /t", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        putBatch(row.value);
        open();
        EXPECT_EQ(box("CheckBox4")->isChecked(), row.clean);
        EXPECT_EQ(box("CheckBox5")->isChecked(), row.purge);
    }
}

TEST_F(optionform, MissingAutostartFolderIsMadeForTheEntry) {
    fs::remove_all(autostartDir());
    open();
    EXPECT_FALSE(box("CheckBox4")->isChecked());
    box("CheckBox4")->setChecked(true);
    click("Button3");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(form->isVisible());
    struct stat st;
    ASSERT_EQ(::stat(autostartDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(testsupport::exists(entryFile()));
    open();
    EXPECT_TRUE(box("CheckBox4")->isChecked());
}

TEST_F(optionform, OrdinaryUserGetsTheEntryInTheirOwnAutostartFolder) {
    // The user's own configuration folder, and no autostart folder yet.
    fs::remove_all(autostartDir());
    if (::geteuid() == 0) {
        ASSERT_NO_FATAL_FAILURE(giveSettingsToNobody());
    }
    services();
    // Codes: 0 as expected; otherwise the first step that went wrong.
    const auto applyAs = [this](bool clean, bool purge) {
        return testsupport::runUnprivileged([&] {
            TOptionForm dialog(services());
            dialog.show();
            dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->setChecked(clean);
            dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox5"))->setChecked(purge);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button3")),
                              Qt::LeftButton);
            if (!boxes.shown.empty())
                return 1;
            if (dialog.isVisible())
                return 2;
            TOptionForm again(services());
            again.show();
            if (again.findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->isChecked() != clean ||
                again.findChild<QCheckBox*>(QStringLiteral("CheckBox5"))->isChecked() != purge)
                return 3;
            return 0;
        });
    };
    ASSERT_EQ(applyAs(true, true), 0);
    struct stat st;
    ASSERT_EQ(::stat(entryFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid() == 0 ? testsupport::kNobody : ::geteuid());
    const auto keys = desktopKeys(testsupport::readFile(entryFile()));
    ASSERT_TRUE(keys.count("Exec"));
    EXPECT_EQ(execArguments(keys.at("Exec")),
              (std::vector<std::string>{programFolder + "/ziruda", "/e", "/t"}));
    if (testsupport::exists("/usr/bin/desktop-file-validate")) {
        const std::string check = "/usr/bin/desktop-file-validate '" + entryFile() + "' >&2";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    // Nothing went to the system-wide folder.
    EXPECT_TRUE(fs::is_empty(systemAutostartDir()));

    ASSERT_EQ(applyAs(false, false), 0);
    EXPECT_FALSE(testsupport::exists(entryFile()));
}

TEST_F(optionform, ReadOnlyAutostartFolderForAnUnprivilegedUser) {
    putBatch("C:\\ziruda /e /t");
    const std::string entry = testsupport::readFile(entryFile());
    ASSERT_EQ(::chmod(autostartDir().c_str(), 0555), 0);
    // The hive belongs to the user who runs the dialog.
    if (::geteuid() == 0) {
        ASSERT_NO_FATAL_FAILURE(giveSettingsToNobody());
    }
    services();
    // Codes: 0 as expected; otherwise the first step that went wrong.
    const int result = testsupport::runUnprivileged([this] {
        TOptionForm dialog(services());
        dialog.show();
        auto* clean = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox4"));
        auto* purge = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox5"));
        if (clean->isChecked() || purge->isChecked())
            return 1; // the entry cannot be read back as the user's own
        clean->setChecked(true);
        try {
            dialog.Button3Click();
            return 2;
        } catch (const settings::SettingsError& error) {
            if (QString::fromUtf8(error.what()) != BatchError)
                return 3;
        }
        if (!dialog.isVisible())
            return 4;
        clean->setChecked(false);
        try {
            dialog.Button3Click();
        } catch (...) {
            return 5;
        }
        return dialog.isVisible() ? 6 : 0;
    });
    EXPECT_EQ(result, 0);
    // Back to this user's, to read what the dialog stored.
    if (::geteuid() == 0) {
        const std::string hiveFolder = configDir() + "/ziruda";
        ASSERT_EQ(::chown(hiveFolder.c_str(), 0, 0), 0);
        for (const auto& file : std::filesystem::directory_iterator(hiveFolder))
            ASSERT_EQ(::chown(file.path().c_str(), 0, 0), 0);
    }
    EXPECT_EQ(storedSwitches(), (std::vector<std::string>{"ShowAbout=1", "SReport=1", "AlertTMP=1",
                                                          "ConfirmEach=0"}));
    // The entry the user may not change is still there as it was.
    EXPECT_EQ(testsupport::readFile(entryFile()), entry);
}

TEST_F(optionform, AValueOfAnotherTypeCostsOnlyItself) {
    const std::vector<uint8_t> dword = {1, 0, 0, 0};
    const std::vector<settings::MaskEntry> masks = {{"*.bak", true}, {"*.tmp", true}};
    struct Row {
        const char* label;
        std::vector<std::pair<std::string, std::string>> dwords; // section, value name
        QString message;
        QStringList items;
        bool showAbout, confirmEach; // stored "0" and "1": as read, or the default
    };
    const std::vector<Row> rows = {
        {"ShowAbout",
         {{"", "ShowAbout"}},
         "Invalid data type for 'ShowAbout'",
         {"*.bak+", "*.tmp+"},
         true,
         true},
        {"ConfirmEach",
         {{"", "ConfirmEach"}},
         "Invalid data type for 'ConfirmEach'",
         {"*.bak+", "*.tmp+"},
         false,
         false},
        {"two switches, in reading order",
         {{"", "ConfirmEach"}, {"", "SReport"}},
         "Invalid data type for 'SReport'\n\rInvalid data type for 'ConfirmEach'",
         {"*.bak+", "*.tmp+"},
         false,
         false},
        {"a mask's check mark",
         {{"ToKill", "*.tmp"}},
         "Invalid data type for '*.tmp'",
         {"*.bak+", "*.tmp"},
         false,
         true},
        {"the mask count",
         {{"ToKill", ""}},
         "Invalid data type for ''",
         {"*.bak+", "*.tmp+"},
         false,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        clearSwitches();
        storeMasks(masks);
        putValue("", "ShowAbout", platform::REG_SZ, {'0', 0});
        putValue("", "ConfirmEach", platform::REG_SZ, {'1', 0});
        for (const auto& [section, name] : row.dwords)
            putValue(section, name, platform::REG_DWORD, dword);
        boxes.shown.clear();
        TOptionForm& dialog = open();
        EXPECT_EQ(boxes.messages(), QStringList{row.message});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(items(), row.items);
        // A switch that could be read shows its value, one that could not its default.
        EXPECT_EQ(box("CheckBox1")->isChecked(), row.showAbout);
        EXPECT_EQ(box("CheckBox6")->isChecked(), row.confirmEach);
        click("Button4");
    }

    // A count larger than the masks present shows those present.
    storeMasks(masks);
    putValue("ToKill", "", platform::REG_SZ, {'3', 0});
    boxes.shown.clear();
    open();
    EXPECT_EQ(boxes.messages(), QStringList{"List index out of bounds (2)"});
    EXPECT_EQ(items(), (QStringList{"*.bak+", "*.tmp+"}));
}

TEST_F(optionform, ApplyAfterAValueOfAnotherTypeKeepsTheMasks) {
    // As after: ziruda-reg add 'HKCU\Software\VORK-Soft\Ziruda' /v ConfirmEach /t REG_DWORD /d 1
    storeMasks({{"*.bak", true}, {"*.tmp", false}, {"~*.*", true}});
    putValue("", "AlertTMP", platform::REG_SZ, {'0', 0});
    putValue("", "ConfirmEach", platform::REG_DWORD, {1, 0, 0, 0});
    open();
    EXPECT_EQ(boxes.messages(), QStringList{"Invalid data type for 'ConfirmEach'"});
    EXPECT_EQ(items(), (QStringList{"*.bak+", "*.tmp", "~*.*+"}));
    click("Button3");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes.messages().size(), 1);
    EXPECT_EQ(storedMasks(), (std::vector<std::string>{"=3", "*.bak=1", "*.tmp=0", "~*.*=1"}));
    EXPECT_EQ(storedSwitches(), (std::vector<std::string>{"AlertTMP=0", "ConfirmEach=0",
                                                          "ShowAbout=1", "SReport=1"}));
    platform::RegKey key;
    platform::RegValue confirm;
    ASSERT_EQ(platform::RegKey::open(platform::RegRoot::CurrentUser, settings::SettingsKey, key),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(key.queryValue("ConfirmEach", confirm), platform::ERROR_SUCCESS);
    EXPECT_EQ(confirm.type, platform::REG_SZ);
}

TEST_F(optionform, ASettingsStoreThatCannotBeOpenedClosesTheDialogUnwritten) {
    const std::string hive = platform::hiveFilePath();
    const std::string garbage(4096, '\x5a');
    testsupport::writeFile(hive, garbage);
    testing::internal::CaptureStderr();
    TOptionForm& dialog = open();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.messages(), QStringList{"Failed to create key Software\\VORK-Soft\\Ziruda"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(testsupport::readFile(hive), garbage);
}

TEST_F(optionform, ErrorsOfHandlersAreShownByTheGuardNotTheGeneralHandler) {
    // The general error handler gets boxes of its own: nothing may reach it.
    testsupport::ScriptedBoxes generalHandler;
    app::ZirudaApplication::instance()->setMessageBoxes(&generalHandler);
    storeMasks({{"*.bak", true}});
    open();
    edit()->setText(QStringLiteral("*.bak"));
    click("Button2"); // nothing selected: the list error
    fs::remove_all(autostartDir());
    testsupport::writeFile(autostartDir()); // no folder for the entry: it cannot be set
    open();
    box("CheckBox4")->setChecked(true);
    click("Button3");
    EXPECT_EQ(boxes.messages(), (QStringList{ListError, BatchError}));
    EXPECT_TRUE(generalHandler.shown.empty());
}

// The entry is written before the settings: when it cannot be, nothing of Apply is stored.
TEST_F(optionform, AnEntryThatCannotBeWrittenLeavesTheSettingsAsTheyWere) {
    fs::remove_all(autostartDir());
    testsupport::writeFile(autostartDir());
    open();
    const auto before = storedSwitches();
    box("CheckBox1")->setChecked(!box("CheckBox1")->isChecked());
    box("CheckBox6")->setChecked(!box("CheckBox6")->isChecked());
    box("CheckBox4")->setChecked(true);
    click("Button3");
    EXPECT_EQ(boxes.messages(), QStringList{BatchError});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(storedSwitches(), before);
}

// A mask list of its own kind for each set: n masks named by the prefix, every k-th checked.
std::vector<settings::MaskEntry> maskSet(const std::string& prefix, int n, int k) {
    std::vector<settings::MaskEntry> masks;
    for (int i = 0; i < n; ++i)
        masks.push_back({"*." + prefix + "-mask-" + std::to_string(i), i % k == 0});
    return masks;
}

// How the hive shows a set after Apply: the count, then each mask.
std::vector<std::string> storedForm(const std::vector<settings::MaskEntry>& masks) {
    std::vector<std::string> out = {"=" + std::to_string(masks.size())};
    for (const auto& mask : masks)
        out.push_back(mask.mask + (mask.checked ? "=1" : "=0"));
    return out;
}

// Puts a set into an open dialog, as the user would edit it.
void showSet(TOptionForm& dialog, const std::vector<settings::MaskEntry>& masks, bool confirm) {
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    list->clear();
    for (const auto& mask : masks) {
        auto* item = new QListWidgetItem(QString::fromStdString(mask.mask), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(mask.checked ? Qt::Checked : Qt::Unchecked);
    }
    dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox6"))->setChecked(confirm);
}

TEST_F(optionform, ApplyKilledAtRandomMomentsLeavesTheOldOrTheNewSettingsWhole) {
    const auto setA = maskSet("a", 120, 2);
    const auto setB = maskSet("b", 90, 3);
    storeMasks(setA);
    putValue("", "ConfirmEach", platform::REG_SZ, {'0', 0});
    services();
    std::mt19937 random(5);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const testsupport::KilledChild applying = testsupport::killPartWay(
            [&](const auto& report) {
                TOptionForm dialog(services());
                dialog.show();
                // Applies B and A in turn (ConfirmEach on with B), reporting each one done.
                for (int32_t k = 0;; ++k) {
                    showSet(dialog, k % 2 == 0 ? setB : setA, k % 2 == 0);
                    try {
                        dialog.Button3Click();
                    } catch (...) {
                        ::_exit(1);
                    }
                    report(k);
                }
            },
            1, std::uniform_int_distribution<long>(0, 60000)(random));
        ASSERT_TRUE(applying.killed) << "the child ended by itself";

        const std::vector<std::string> masks = storedMasks();
        const bool isA = masks == storedForm(setA);
        EXPECT_TRUE(isA || masks == storedForm(setB)) << masks.size() << " values";
        settings::Settings store;
        EXPECT_EQ(store.readBool("", "ConfirmEach", false), !isA); // of the same Apply
    }
}

TEST_F(optionform, ApplyOnAFullDiskChangesNothing) {
    const auto old = maskSet("old", 3, 2);
    storeMasks(old);
    putValue("", "ConfirmEach", platform::REG_SZ, {'1', 0});
    const auto before = storedSwitches();
    const off_t limit = static_cast<off_t>(fs::file_size(platform::hiveFilePath()));
    services();
    // Codes: 0 as expected; otherwise the first step that went wrong.
    const int result = testsupport::runInChild([&] {
        TOptionForm dialog(services());
        dialog.show();
        showSet(dialog, maskSet("new-and-rather-long", 400, 2), false);
        // No file may grow past the hive's present size.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            return 1;
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button3")),
                          Qt::LeftButton);
        const QStringList shown = boxes.messages();
        if (shown.size() != 1 ||
            !shown[0].startsWith(QStringLiteral("Failed to set data for '*.new-and-rather-long")))
            return 2;
        return dialog.isVisible() ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(storedMasks(), storedForm(old));
    EXPECT_EQ(storedSwitches(), before);
}

TEST_F(optionform, OpensModallyOverTheOwnerAndIsDestroyedAfterwards) {
    QWidget owner;
    owner.show();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        seen = true;
        EXPECT_EQ(modal->objectName(), QStringLiteral("OptionForm"));
        EXPECT_EQ(modal->parentWidget(), &owner);
        EXPECT_TRUE(modal->isModal());
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("Button4")),
                          Qt::LeftButton);
    });
    settings::showOptionDialog(services(), &owner);
    EXPECT_TRUE(seen);
    EXPECT_EQ(owner.findChild<TOptionForm*>(), nullptr);
}

} // namespace
