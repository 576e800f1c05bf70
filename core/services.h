// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What the windows need from the desktop and the machine, gathered so that tests can hand in
// their own message boxes, beeper, shell, drive map and command line.

#include "core/messageboxes.h"
#include "platform/drives.h"
#include "platform/journal.h"
#include "platform/services.h"

#include <QStringList>

namespace ui {

struct Services {
    ui::MessageBoxes& boxes;
    platform::Beeper& beeper;
    platform::ShellOpener& shell;
    platform::DriveMap drives;
    QStringList parameters; // the command line without the program name
    // Where cleaning passes and purges record what they deleted and kept; none when null.
    platform::Journal* journal = nullptr;
};

} // namespace ui
