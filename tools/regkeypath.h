// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Key names as the tool's users write them: a root (HKCU, HKEY_CURRENT_USER, HKLM,
// HKEY_LOCAL_MACHINE, any case) optionally followed by "\sub\path".

#include "platform/registry.h"

#include <optional>
#include <string>
#include <string_view>

namespace regtool {

struct KeyPath {
    platform::RegRoot root = platform::RegRoot::CurrentUser;
    std::string path; // below the root, no leading or trailing backslash; "" for the root itself
};

// Empty when the root is not one of the two or the path holds an empty component ("a\\b").
// Trailing backslashes are tolerated, as users type them when completing names.
std::optional<KeyPath> parseKeyPath(std::string_view text);

// A key name is one line of a .reg file, so it can hold no line break (CR or LF).
bool hasLineBreak(std::string_view text);
// The refusal of a key name with a line break, for add and import.
constexpr const char* LineBreakInKeyName = "a key name cannot hold a line break";
// A name with its line breaks shown as \r and \n, for messages.
std::string visibleLineBreaks(std::string_view text);

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
std::string rootName(platform::RegRoot root);

// ASCII-only case-insensitive equality, for option words, type names and root names.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

} // namespace regtool
