// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tools/regkeypath.h"

#include "platform/casefold.h"

namespace regtool {

using platform::RegRoot;

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return platform::equalsAsciiIgnoringCase(a, b);
}

std::optional<KeyPath> parseKeyPath(std::string_view text) {
    const size_t slash = text.find('\\');
    const std::string_view rootText = text.substr(0, slash);
    KeyPath key;
    if (equalsIgnoreCase(rootText, "HKCU") || equalsIgnoreCase(rootText, "HKEY_CURRENT_USER"))
        key.root = RegRoot::CurrentUser;
    else if (equalsIgnoreCase(rootText, "HKLM") || equalsIgnoreCase(rootText, "HKEY_LOCAL_MACHINE"))
        key.root = RegRoot::LocalMachine;
    else
        return std::nullopt;
    if (slash == std::string_view::npos)
        return key;
    std::string_view rest = text.substr(slash + 1);
    while (!rest.empty() && rest.back() == '\\')
        rest.remove_suffix(1);
    if (rest.starts_with('\\') || rest.find("\\\\") != std::string_view::npos)
        return std::nullopt;
    key.path = std::string(rest);
    return key;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string visibleLineBreaks(std::string_view text) {
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

std::string rootName(RegRoot root) {
    return root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

} // namespace regtool
