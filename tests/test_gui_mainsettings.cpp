// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The main window's own settings writes: the drive check marks stored as one set, and the
// errors of its settings handlers shown through the guard rather than escaping into the
// toolkit's event dispatch.

#include "app/application.h"
#include "core/settingsstore.h"
#include "gui/mainform.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"

#include <QListWidget>
#include <QTest>
#include <chrono>
#include <memory>
#include <random>

namespace {

const std::vector<std::string> kDrives = {"C:", "D:", "E:", "F:", "G:"};

class mainsettings : public testsupport::HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        std::string map;
        for (const std::string& drive : kDrives) {
            const std::string folder = root() + "/drives/" + drive.substr(0, 1);
            testsupport::makeDirs(folder);
            map += (map.empty() ? "" : ";") + drive.substr(0, 1) + "=" + folder;
        }
        env().set("ZIRUDA_DRIVES", map);
        // The general error handler has boxes of its own: nothing may reach it.
        app::ZirudaApplication::instance()->setMessageBoxes(&generalHandler);
    }
    void TearDown() override {
        form.reset();
        app::ZirudaApplication::instance()->setMessageBoxes(nullptr);
        HermeticTest::TearDown();
    }

    app::TForm1& create() {
        form.reset();
        services = std::make_unique<ui::Services>(
            ui::Services{boxes, beeper, shell, platform::DriveMap::load(), {QStringLiteral("-x")}});
        form = std::make_unique<app::TForm1>(*services);
        return *form;
    }
    QListWidgetItem* driveItem(const QString& text) {
        auto* list = form->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }

    // The stored drive marks as "C:=1" and so on, for the drives that have one.
    static std::vector<std::string> storedMarks() {
        platform::RegKey key;
        std::vector<std::string> out;
        if (platform::RegKey::open(platform::RegRoot::CurrentUser, settings::SettingsKey, key) !=
            platform::ERROR_SUCCESS)
            return out;
        for (const std::string& drive : kDrives) {
            platform::RegValue value;
            if (key.queryValue(drive, value) == platform::ERROR_SUCCESS)
                out.push_back(drive + "=" + std::string(value.data.begin(), value.data.end() - 1));
        }
        return out;
    }

    testsupport::ScriptedBoxes boxes;
    testsupport::ScriptedBoxes generalHandler;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingShell shell;
    std::unique_ptr<ui::Services> services;
    std::unique_ptr<app::TForm1> form;
};

TEST_F(mainsettings, DriveMarksKilledAtRandomMomentsAreStoredWhole) {
    const std::vector<std::string> whole = {"C:=0", "D:=1", "E:=0", "F:=0", "G:=0"};
    // How long one toggle takes here, so that the kills fall inside its writing.
    create();
    const auto started = std::chrono::steady_clock::now();
    driveItem(QStringLiteral("D:"))->setCheckState(Qt::Checked);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
    ASSERT_EQ(storedMarks(), whole);
    form.reset();

    std::mt19937 random(9);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A user who toggles a drive for the first time: no marks stored yet.
        env().set("XDG_CONFIG_HOME", root() + "/user" + std::to_string(round));
        create();
        const testsupport::KilledChild toggle = testsupport::killPartWay(
            [this](const auto& report) {
                report(0);
                driveItem(QStringLiteral("D:"))->setCheckState(Qt::Checked);
            },
            1, std::uniform_int_distribution<long>(0, took + took / 2)(random));
        ASSERT_TRUE(toggle.killed);
        form.reset();

        const std::vector<std::string> marks = storedMarks();
        EXPECT_TRUE(marks.empty() || marks == whole) << marks.size() << " marks";
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(mainsettings, SettingsErrorsOfTheWindowAreShownByTheGuard) {
    // A drive mark of another type: the activation reports it.
    {
        platform::RegKey key;
        ASSERT_EQ(
            platform::RegKey::create(platform::RegRoot::CurrentUser, settings::SettingsKey, key),
            platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("E:", platform::REG_DWORD, std::vector<uint8_t>{1, 0, 0, 0}),
                  platform::ERROR_SUCCESS);
    }
    app::TForm1& window = create();
    window.show();
    const QStringList expected{"Invalid data type for 'E:'"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.messages() == expected; }, 5000))
        << boxes.messages().join(u'|').toStdString();

    // A toggle whose write fails: the hive has become unreadable meanwhile.
    testsupport::writeFile(platform::hiveFilePath(), std::string(4096, '\x5a'));
    testing::internal::CaptureStderr();
    driveItem(QStringLiteral("C:"))->setCheckState(Qt::Checked);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.messages(), (QStringList{"Invalid data type for 'E:'",
                                             "Failed to create key Software\\VORK-Soft\\Ziruda"}));
    EXPECT_TRUE(generalHandler.shown.empty());
}

TEST_F(mainsettings, ThePurgeCommandsSettingsErrorIsShownByTheGuard) {
    env().set("ZIRUDA_DRIVES", "C=" + root()); // the temporary folder lies on C:
    testsupport::writeFile(tmpDir() + "/a.tmp");
    {
        platform::RegKey key;
        ASSERT_EQ(
            platform::RegKey::create(platform::RegRoot::CurrentUser, settings::SettingsKey, key),
            platform::ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("AlertTMP", platform::REG_DWORD, std::vector<uint8_t>{1, 0, 0, 0}),
                  platform::ERROR_SUCCESS);
    }
    app::TForm1& window = create();
    window.SpeedButton4Click();
    EXPECT_EQ(boxes.messages(), QStringList{"Invalid data type for 'AlertTMP'"});
    EXPECT_TRUE(testsupport::exists(tmpDir() + "/a.tmp"));
    EXPECT_TRUE(generalHandler.shown.empty());
}

} // namespace
