// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The logon-run key (HKEY_LOCAL_MACHINE\...\Run) as the user's own autostart folder,
// $XDG_CONFIG_HOME/autostart: what an ordinary user may write, and what the desktop starts only
// at that user's logon, so that a batch run always works with the settings of the user it runs
// for. The system-wide folders of $XDG_CONFIG_DIRS are never written. A value NAME is the file
// NAME.desktop: a desktop entry whose Exec line runs the command with its program path
// translated to POSIX, and which keeps the value's exact text (key X-Ziruda-Value) so that it
// reads back unchanged.
//
// Only string values are kept (REG_SZ, REG_EXPAND_SZ): a command line is text, and a desktop
// entry has no place for other data, so other types answer ERROR_INVALID_PARAMETER. A folder
// keeps no creation order: values enumerate sorted by name, ignoring case.

#include "platform/drives.h"
#include "platform/registry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::autostart {

// Desktop-entry string escapes (\\, \n, \t, \r; \s for a space at either end) and back.
std::string escapeString(std::string_view text);
std::string unescapeString(std::string_view text);

// The Exec value for a command such as "C:\Program Folder\ziruda /e /t": trailing switch
// words ("/x", "-x") are the arguments, the rest is the program path in Windows form,
// translated through `drives` (kept as it is when no drive covers it). Every argument is
// quoted, and the result is escaped for the desktop-entry string level.
std::string execValue(std::string_view command, const DriveMap& drives);

// The whole desktop entry written for a value.
std::string desktopEntry(std::string_view name, std::string_view text, uint32_t type,
                         const DriveMap& drives);

class RunFolder {
public:
    explicit RunFolder(std::string folder) : folder_(std::move(folder)) {}

    // Whether the key opens for this user: ERROR_SUCCESS when the folder is missing (it is
    // made, with its missing parents and mode 0700, at the first write) or is a folder this
    // user may write; ERROR_ACCESS_DENIED otherwise.
    static RegStatus check(const std::string& folder);

    RegStatus queryValue(std::string_view name, RegValue& out) const;
    RegStatus setValue(std::string_view name, uint32_t type, std::span<const uint8_t> data);
    RegStatus deleteValue(std::string_view name);
    RegStatus enumValue(uint32_t index, RegValue& out) const;
    RegStatus values(std::vector<RegValue>& out) const;
    RegStatus count(uint32_t* valueCount) const;

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

} // namespace platform::autostart
