// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What a folder listing tells of an entry (its name, attributes, size and identity) and the
// wildcard its name is matched against.

#include "platform/casefold.h"
#include "platform/entryid.h"

#include <cstdint>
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

} // namespace platform
