// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The one tree walker of the program, shared by the search and cleaning pass and by the
// temporary-folder purge: depth first, every folder read once, every folder opened from its
// parent's descriptor (never through a link, never into another file system), so neither the
// depth of a tree nor a folder swapped for a link while the walk runs can lead it outside the
// tree it was given.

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
        // entered. The path passed to walk() names the folder, ending in a backslash.
        virtual void files(platform::FolderListing& listing) = 0;
        // A subfolder is about to be walked; the path has been extended by its name and a
        // backslash. A subfolder that cannot be read is still entered, and left at once.
        virtual void entering(const std::string& path) = 0;
        // The subfolder `name` of the folder open as `parentFd` has been walked (-1 when the
        // parent could no longer be reached as the folder it was).
        virtual void left(int parentFd, const std::string& name) = 0;
    };

    // How many levels keep their folder open; farther ancestors are reopened through ".." and
    // accepted only when they still are the folder that was left.
    static constexpr size_t OpenLevels = 64;

    // Walks the folder open as `root` and everything below it. `path` is the root's Windows-form
    // path with a trailing backslash; it follows the walk and is back where it began at the end.
    // Exceptions from the visitor end the walk and pass through.
    static void walk(platform::fsutil::UniqueFd root, std::string& path, Visitor& visitor);
};

} // namespace scan
