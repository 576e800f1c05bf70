// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The drives a pass is offered, and which of them the user checked: what the window's drive
// list shows, and what a run without a window cleans.

#include "core/settingsstore.h"
#include "platform/drives.h"

#include <QStringList>

namespace settings {

// Every drive of the map but CD drives, as "C:", in letter order.
QStringList listedDrives(const platform::DriveMap& drives);

// The stored check mark of a listed drive ("C:").
bool isDriveMarked(const Settings& store, const QString& drive);

} // namespace settings
