// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The drive map's path translation: Windows-form paths to POSIX and back, and the letters and
// types it answers.
#include "platform/drives.h"
#include "platform/pathtext.h"

#include <algorithm>

namespace platform {

using namespace pathtext;

uint32_t DriveMap::logicalDrives() const {
    uint32_t bits = 0;
    for (const auto& d : drives_)
        bits |= 1u << (d.letter - 'A');
    return bits;
}

DriveType DriveMap::driveType(std::string_view root) const {
    if (root.size() < 2 || root.size() > 3 || !isLetter(root[0]) || root[1] != ':' ||
        (root.size() == 3 && !isSeparator(root[2])))
        return DRIVE_NO_ROOT_DIR;
    const Drive* d = drive(root[0]);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
}

std::optional<std::string> DriveMap::toPosix(std::string_view windowsPath) const {
    if (windowsPath.size() < 2 || !isLetter(windowsPath[0]) || windowsPath[1] != ':')
        return std::nullopt;
    const Drive* d = drive(windowsPath[0]);
    if (!d)
        return std::nullopt;
    return joinPosix(d->root, components(windowsPath.substr(2), true));
}

std::optional<std::string> DriveMap::toWindows(std::string_view posixPath) const {
    if (posixPath.empty() || posixPath.front() != '/')
        return std::nullopt;
    const std::vector<std::string_view> parts = components(posixPath, false);
    const std::string normal = joinPosix("/", parts);

    const Drive* best = nullptr;
    for (const auto& d : drives_) {
        const bool covers = d.root == "/" || normal == d.root ||
                            (normal.starts_with(d.root) && normal.size() > d.root.size() &&
                             normal[d.root.size()] == '/');
        if (covers && (!best || d.root.size() > best->root.size()))
            best = &d;
    }
    if (!best)
        return std::nullopt;
    std::string rest = normal.substr(std::min(normal.size(), best->root.size()));
    if (rest.find('\\') != std::string::npos) // such a name has no Windows form
        return std::nullopt;
    std::replace(rest.begin(), rest.end(), '/', '\\');
    while (!rest.empty() && rest.front() == '\\')
        rest.erase(rest.begin());
    return std::string(1, best->letter) + ":\\" + rest;
}

} // namespace platform
