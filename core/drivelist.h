// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The drives a pass is offered: what the window's drive list shows, and what a run without a
// window looks at.

#include "platform/drives.h"

#include <QStringList>

namespace settings {

// Every drive of the map but CD drives, as "C:", in letter order.
QStringList listedDrives(const platform::DriveMap& drives);

} // namespace settings
