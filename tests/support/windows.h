// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Every window of the program, made afresh, with the caption it must carry: for tests that
// look at all of them alike (titles, accessibility).

#include "core/services.h"
#include "gui/aboutbox.h"
#include "gui/fshow.h"
#include "gui/helpform.h"
#include "gui/mainform.h"
#include "gui/optionform.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

struct ProgramWindow {
    const char* name;
    QString title;
    std::function<std::unique_ptr<QWidget>()> make;
};

// `services` must name at least one parameter, or the main window shows its splash.
inline std::vector<ProgramWindow> programWindows(ui::Services& services) {
    return {
        {"main window", QStringLiteral("SUPER TREBO"),
         [&] { return std::make_unique<app::TForm1>(services); }},
        {"settings dialog", QStringLiteral("Настройки"),
         [&] { return std::make_unique<settings::TOptionForm>(services); }},
        {"purge summary", QStringLiteral("Отчет"),
         [] { return std::make_unique<purge::TFShow>(); }},
        {"About box", QStringLiteral("О программе..."),
         [&] { return std::make_unique<ui::TAboutBox>(services.shell); }},
        {"help window", QStringLiteral("Command string options (sic!)"),
         [] { return std::make_unique<ui::THelpForm>(); }},
    };
}

// A private environment with the desktop stand-ins and services for any of the windows above:
// drive C: is the fixture's drive folder, and one parameter keeps the splash away.
class ProgramWindowsTest : public HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        auto drives = platform::DriveMap::parse("C=" + driveDir());
        services = std::make_unique<ui::Services>(ui::Services{
            boxes, beeper, shell, drives.value_or(platform::DriveMap()), {QStringLiteral("-x")}});
    }

    ScriptedBoxes boxes;
    CountingBeeper beeper;
    RecordingShell shell;
    std::unique_ptr<ui::Services> services;
};

} // namespace testsupport
