// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/folderlisting.h"

#include "platform/fsutil.h"

#include <algorithm>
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
        // The names of one read take less room than the records they came in, and a record
        // takes 24 bytes at least.
        reserveNames(static_cast<size_t>(size));
        entries_.reserve(entries_.size() + static_cast<size_t>(size) / 24);
        for (ssize_t pos = 0; pos < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + pos);
            pos += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (!fsutil::isListedName(name))
                continue;
            const char* kept = names_.data() + names_.size();
            names_.insert(names_.end(), name.data(), name.data() + name.size() + 1);
            entries_.push_back({{kept, name.size()}, entry->d_type, false});
        }
    }
}

void FolderListing::reserveNames(size_t bytes) {
    if (names_.capacity() - names_.size() >= bytes)
        return;
    std::vector<char> bigger;
    bigger.reserve(std::max(names_.capacity() * 2, names_.size() + bytes));
    bigger.insert(bigger.end(), names_.begin(), names_.end());
    for (Entry& entry : entries_)
        entry.name = {bigger.data() + (entry.name.data() - names_.data()), entry.name.size()};
    names_.swap(bigger);
}

std::optional<FindData> FolderListing::fileData(const Entry& entry) const {
    if (entry.removed || entry.type == DT_DIR)
        return std::nullopt;
    const auto info = fsutil::statEntry(fd_, entry.name.data());
    if (!info)
        return std::nullopt;
    return fileData(entry, *info);
}

std::optional<FindData> FolderListing::fileData(const Entry& entry, const fsutil::EntryInfo& info) {
    if (S_ISDIR(info.mode))
        return std::nullopt;
    FindData data;
    data.name = entry.name;
    data.attributes = fsutil::attributesOf(entry.name, info.mode);
    data.size = info.size;
    data.id = info.id;
    return data;
}

} // namespace platform
