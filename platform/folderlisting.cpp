// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/folderlisting.h"

#include "platform/fsutil.h"

#include <dirent.h>
#include <fcntl.h>

namespace platform {

FolderListing::FolderListing(int dirFd) : fd_(dirFd) {
    // Read straight from the descriptor, which then serves the lookups by name (they do not
    // depend on the read position): no duplicate and no directory stream per folder.
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t size = ::getdents64(fd_, buffer, sizeof buffer);
        if (size <= 0)
            break; // the end, or an error, after which readdir would also stop
        for (ssize_t pos = 0; pos < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + pos);
            pos += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (!fsutil::isListedName(name))
                continue;
            entries_.push_back({std::string(name), entry->d_type, false});
        }
    }
}

std::optional<FindData> FolderListing::fileData(const Entry& entry) const {
    if (entry.removed || entry.type == DT_DIR)
        return std::nullopt;
    const auto info = fsutil::statEntry(fd_, entry.name.c_str());
    if (!info || S_ISDIR(info->mode))
        return std::nullopt;
    FindData data;
    data.name = entry.name;
    data.attributes = fsutil::attributesOf(entry.name, info->mode);
    data.size = info->size;
    data.id = info->id;
    return data;
}

} // namespace platform
