// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What identifies a directory entry over time: its device, inode and kind, and its birth time
// where the file system records one, so that a file deleted and re-created under a reused inode
// number is not taken for the one that was listed.

#include <cstdint>
#include <sys/types.h>

namespace platform {

struct EntryId {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t kind = 0; // the S_IFMT bits
    bool hasBirth = false;
    int64_t birthSec = 0;
    uint32_t birthNsec = 0;

    // Birth times count only when both sides know one.
    bool operator==(const EntryId& other) const {
        if (dev != other.dev || ino != other.ino || kind != other.kind)
            return false;
        return !(hasBirth && other.hasBirth) ||
               (birthSec == other.birthSec && birthNsec == other.birthNsec);
    }
};

} // namespace platform
