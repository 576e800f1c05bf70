// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The command line of the logon-run value ZIrudaBatch: the program's folder in Windows form,
// "\ziruda", then " /e" for cleaning and " /t" for the purge at logon.

#include "platform/drives.h"

#include <string>
#include <string_view>

namespace settings {

struct BatchOptions {
    bool clean = false; // " /e": a cleaning pass in batch mode
    bool purge = false; // " /t": a temporary-folder purge in batch mode
};

// The folder of the running executable in Windows form ("C:\" at a drive root, otherwise
// without a trailing backslash), or its POSIX path when no drive covers it: the entry names
// the program whatever the drive map. It names the program by this folder rather than by the
// process's current folder, which for a program started from a menu is the home folder, where
// no program lies.
std::string programFolder(const platform::DriveMap& drives);

// folder + "\ziruda" (or "/ziruda" after a POSIX folder) + " /e" and/or " /t", in that order.
std::string batchCommand(std::string_view folder, BatchOptions options);

// Which options a stored command line carries: "/e" or "/t" in the last two characters or in
// the fifth- and fourth-last, lower case only; anything else carries neither.
BatchOptions parseBatchCommand(std::string_view text);

} // namespace settings
