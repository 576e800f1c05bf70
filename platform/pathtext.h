// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Path text shared by the drive map and its path translation: folder steps of a Windows-form
// or POSIX path, and joining them back.

#include <string>
#include <string_view>
#include <vector>

namespace platform::pathtext {

inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits a path and resolves "." and ".." without ever climbing above the start. A Windows
// path separates with either slash; a POSIX path only with "/", where a backslash is part of a
// name.
inline std::vector<std::string_view> components(std::string_view path, bool windowsForm) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !(windowsForm ? isSeparator(path[end]) : path[end] == '/'))
            ++end;
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

inline std::string joinPosix(std::string_view root, const std::vector<std::string_view>& parts) {
    std::string out(root);
    for (const auto part : parts) {
        if (out.empty() || out.back() != '/')
            out.push_back('/');
        out.append(part);
    }
    return out;
}

} // namespace platform::pathtext
