// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/tempfolder.h"

#include "platform/casefold.h"
#include "platform/folderpath.h"

#include <cstdlib>
#include <fcntl.h>

namespace platform {

namespace {

constexpr size_t kMaxPathChars = 254;

// The folder's own name must not be a link: the purge empties what it finds there.
std::optional<TempFolder> openFolder(const std::string& path, bool& missing) {
    FolderResolveOptions options;
    options.followFinalLink = false;
    options.openFlags = O_RDONLY;
    ResolvedFolder found = resolveFolder(path, options);
    missing = found.status == FolderResolveStatus::Missing;
    if (!found)
        return std::nullopt;
    return TempFolder{std::move(found.posix), std::move(found.fd), found.id};
}

} // namespace

std::optional<TempFolder> openTempFolder() {
    bool missing = true;
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && tmpdir[0] == '/') {
        auto folder = openFolder(tmpdir, missing);
        if (folder || !missing)
            return folder;
        // Not a folder: the usual place, as if the variable were unset.
    }
    return openFolder("/tmp", missing);
}

std::string tempPath(const DriveMap& drives, const TempFolder& folder) {
    const std::optional<std::string> windows = drives.toWindows(folder.posix);
    std::string path = windows.value_or(folder.posix);
    const char separator = windows ? '\\' : '/';
    if (path.back() != separator)
        path.push_back(separator);
    return codePointCount(path) > kMaxPathChars ? std::string() : path;
}

std::string tempPath(const DriveMap& drives) {
    const auto folder = openTempFolder();
    return folder ? tempPath(drives, *folder) : std::string();
}

} // namespace platform
