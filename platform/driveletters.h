// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The letters given to mounted file systems, remembered from run to run in the per-user hive
// under HKEY_CURRENT_USER\Software\Ziruda Platform\Drives (one REG_SZ value a letter, holding
// the mount point). The key lies outside the program's own, so that resetting the program's
// settings does not reshuffle the drives.

#include "platform/registry.h"

#include <map>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view DriveLetterKey = "Software\\Ziruda Platform\\Drives";

class RememberedLetters {
public:
    // Opens (or creates) the key; without a hive nothing is remembered.
    RememberedLetters();

    // letter -> mount point.
    const std::map<char, std::string>& letters() const { return letters_; }
    void remember(char letter, const std::string& mountPoint);

private:
    RegKey key_;
    bool open_ = false;
    std::map<char, std::string> letters_;
};

} // namespace platform
