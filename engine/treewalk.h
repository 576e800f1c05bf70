// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The one tree walker of the program, shared by the search and cleaning pass and by the
// temporary-folder purge: depth first, every folder read once, every folder opened from its
// parent's descriptor (never through a link, never into another file system), so neither the
// depth of a tree nor a folder swapped for a link while the walk runs can lead it outside the
// tree it was given. Optionally a few threads read the next folders ahead (engine/readahead.h);
// the visitor hears of the same folders in the same order either way.

#include "platform/entryid.h"
#include "platform/folderlisting.h"
#include "platform/fsutil.h"

#include <string>

namespace scan {

class TreeWalk {
public:
    class Visitor {
    public:
        virtual ~Visitor() = default;
        // A folder has been read; its files are handled here, before any of its subfolders is
        // entered. `folder` is its Windows-form path, ending in a backslash.
        virtual void files(const std::string& folder, platform::FolderListing& listing) = 0;
        // A subfolder, named by its path ending in a backslash, is about to be walked. A
        // subfolder that cannot be read is still entered, and left at once.
        virtual void entering(const std::string& folder) = 0;
        // The subfolder `name` of the folder open as `parentFd` has been walked (-1 when the
        // parent could no longer be reached as the folder it was).
        virtual void left(int parentFd, const std::string& name) = 0;
    };

    // How many levels keep their folder open; farther ancestors are reopened through ".." and
    // accepted only when they still are the folder that was left.
    static constexpr size_t OpenLevels = 64;
    // Threads reading ahead in a pass: a cold disk serves this many reads at once far faster
    // than one after another (see bench/README.md).
    static constexpr unsigned DefaultReaders = 8;
    // Of the last 64 folders the walk read itself, how many must have waited on the disk before
    // the readers start. From a warm cache the walk reads faster alone: handing folders from
    // thread to thread costs more than the reads.
    static constexpr unsigned DefaultSlowReads = 8;

    struct ReadAheadPlan {
        unsigned readers = 0;                  // none: every folder is read as it is entered
        unsigned slowReads = DefaultSlowReads; // 0: the readers start with the walk
    };

    // Walks the folder open as `root`, whose Windows-form path with a trailing backslash is
    // `rootPath`, and everything below it, with up to `plan.readers` threads reading ahead once
    // reads turn out slow. Exceptions from the visitor end the walk and pass through once the
    // readers have stopped.
    static void walk(platform::fsutil::UniqueFd root, std::string rootPath, Visitor& visitor,
                     ReadAheadPlan plan);
    // Without readers.
    static void walk(platform::fsutil::UniqueFd root, std::string rootPath, Visitor& visitor) {
        walk(std::move(root), std::move(rootPath), visitor, ReadAheadPlan{0, 0});
    }
};

} // namespace scan
