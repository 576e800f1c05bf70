// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The purge's walk: empties a folder given by descriptor through the program's one tree
// walker. Every file in it and below it is deleted, then every folder below it is removed
// right after its own content, depth first; the folder itself stays.

#include "engine/passevents.h"
#include "platform/fsutil.h"

#include <cstdint>
#include <string>

namespace purge {

// The counters of one purge, handed down the whole walk.
struct PurgeTally {
    uint64_t filesDeleted = 0;
    uint64_t filesNotDeleted = 0;
    uint64_t foldersRemoved = 0;
    uint64_t foldersNotRemoved = 0;
    uint64_t bytesDeleted = 0; // the listed sizes of the deleted files only
};

// `path` is the folder's Windows-form path with its trailing backslash, for the record.
PurgeTally purgeFolder(platform::fsutil::UniqueFd folder, std::string path,
                       scan::DeletionRecorder* recorder = nullptr);

} // namespace purge
