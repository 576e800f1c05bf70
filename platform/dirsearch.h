// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Directory search: one folder's entries whose names match a wildcard, filtered by an
// attribute mask, one entry at a time.

#include "platform/casefold.h"
#include "platform/drives.h"
#include "platform/entryid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

enum FileAttribute : uint32_t {
    FILE_ATTRIBUTE_READONLY = 1,
    FILE_ATTRIBUTE_HIDDEN = 2,
    FILE_ATTRIBUTE_SYSTEM = 4,
    FILE_ATTRIBUTE_VOLUME_LABEL = 8,
    FILE_ATTRIBUTE_DIRECTORY = 16,
    FILE_ATTRIBUTE_ARCHIVE = 32,
};

struct FindData {
    std::string name; // bytes as stored, without a path
    uint32_t attributes = 0;
    uint64_t size = 0; // full size in bytes (0 for folders)
    EntryId id;
};

enum class SearchLimit {
    None,
    // A hint for a walk that only descends: entries that are not folders may be left out.
    // Those the folder itself marks as non-folders are then skipped without a stat.
    Directories,
};

// Case-insensitive wildcard match ("*" any run, "?" one code point) under Unicode simple
// case folding; "*.*" matches every name. Names that are not valid UTF-8 are compared byte
// by byte where they are not.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// A wildcard looked at once, for matching it against many names: the same answers as
// wildcardMatch, without working out the pattern's form for every name.
class Wildcard {
public:
    explicit Wildcard(std::string_view pattern);
    bool matches(std::string_view name) const {
        // Most names are settled by their last byte: an ASCII byte is a whole character, and a
        // pattern that ends in a plain letter needs it there.
        if (last_ != 0 && !name.empty()) {
            const auto byte = static_cast<unsigned char>(name.back());
            if (byte < 0x80 && foldAscii(byte) != last_)
                return false;
        }
        return matchesRest(name);
    }

private:
    static unsigned char foldAscii(unsigned char c) {
        return static_cast<unsigned char>(asciiLower(static_cast<char>(c)));
    }
    bool matchesRest(std::string_view name) const;

    std::string pattern_;
    bool everything_;      // "*.*"
    size_t plainTail_;     // the last "*" when plain ASCII without "?" follows it, else npos
    bool onlyStarsBefore_; // nothing but "*" up to that one
    unsigned char last_;   // the pattern's last character, folded, when a plain ASCII one; or 0
};

// FindFirstFile / FindNextFile / FindClose. The pattern is a Windows-form folder path followed
// by a wildcard name ("C:\dir\*.bak"). The search never follows a symbolic link (a link is a
// file entry), never lists a folder that is another file system's mount point, skips names
// that hold a backslash, and lists "." and ".." in every folder below a drive root. An
// entry is skipped when it carries hidden, system, volume label or directory while the mask
// lacks that bit. A folder that cannot be read yields nothing. The search closes itself.
class DirectorySearch {
public:
    DirectorySearch(const DriveMap& drives, std::string_view pattern, uint32_t attributeMask,
                    SearchLimit limit = SearchLimit::None);
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;
    DirectorySearch(DirectorySearch&&) noexcept;
    DirectorySearch& operator=(DirectorySearch&&) noexcept;

    // Fills `out` with the next matching entry; false when there are no more.
    bool next(FindData& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
