// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// One folder read once, for a walker that applies several masks to the same folder and then
// descends into its subfolders. It answers exactly what the directory search with the
// attribute mask 39 (every file) would, but reads the folder a single time and looks at an
// entry's inode only when a mask matched it.

#include "platform/dirsearch.h"
#include "platform/fsutil.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FolderListing {
public:
    struct Entry {
        // Points into the listing, which keeps all names of the folder in one buffer (a walk reads
        // hundreds of thousands of names); it ends in a NUL, so name.data() is a C string.
        std::string_view name;
        unsigned char type = 0; // the folder's word on the kind (DT_*); DT_UNKNOWN when it has none
        bool removed = false;   // deleted by the walker under an earlier mask
    };

    // Reads the folder open as `dirFd` (not taken over; it must stay open while the listing
    // is used). A folder that cannot be read lists nothing.
    explicit FolderListing(int dirFd);
    // The names stay where they are when the listing moves, and would not in a copy.
    FolderListing(FolderListing&&) = default;
    FolderListing& operator=(FolderListing&&) = default;
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    int fd() const { return fd_; }
    std::vector<Entry>& entries() { return entries_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // What a search with the mask 39 yields for this entry: nullopt for a folder or an entry
    // that is gone.
    std::optional<FindData> fileData(const Entry& entry) const;
    // The same from a look at the entry taken elsewhere (through a descriptor of its own).
    static std::optional<FindData> fileData(const Entry& entry, const fsutil::EntryInfo& info);

private:
    // Makes room for `bytes` more of names without moving them again while they are added.
    void reserveNames(size_t bytes);

    int fd_;
    std::vector<char> names_;
    std::vector<Entry> entries_;
};

} // namespace platform
