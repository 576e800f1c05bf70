// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Internal helpers shared by the folder listing, the walks and the operations that change the
// tree: descriptors that close themselves, opening a drive root without following a symbolic
// link, and the questions "is this file open elsewhere" and "is this someone's current
// folder" that the deletions ask.

#include "platform/dirsearch.h"
#include "platform/drives.h"
#include "platform/unique_handles.h"

#include <chrono>
#include <dirent.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::fsutil {

// The descriptor type of these helpers, under the name their callers know.
using platform::UniqueFd;

using platform::DirPtr;

// Opens `relative` (a folder, no "." or ".." components) below the folder `rootFd` without
// following a symbolic link in any component; `flags` adds O_RDONLY or O_PATH and the like.
// Uses openat2 with RESOLVE_NO_SYMLINKS and falls back to openByWalk where the kernel (or a
// sandbox filter) refuses that call. An empty `relative` reopens the root itself.
UniqueFd openBeneath(int rootFd, std::string_view relative, int flags);
// The same, one component at a time with O_NOFOLLOW.
UniqueFd openByWalk(int rootFd, std::string_view relative, int flags);

// Opens an absolute POSIX folder path without following a symbolic link in any component.
UniqueFd openAbsoluteNoLinks(const std::string& path, int flags);

// Opens a drive's root folder for reading, without following a link in any component of its
// path, and only while it is still the folder the map found there (when the map knew it).
// A root the map refused (reached through another user's link) is never opened.
UniqueFd openDriveRoot(const Drive& drive);

// statx of an entry without following a final link.
struct EntryInfo {
    EntryId id;
    mode_t mode = 0;
    uid_t uid = 0;
    uint64_t size = 0;
    bool mountRootKnown = false; // the kernel says whether the entry is a mount root
    bool mountRoot = false;
};
std::optional<EntryInfo> statEntry(int dirFd, const char* name);
// The same for the folder a descriptor refers to.
std::optional<EntryInfo> statFd(int fd);

// Whether a name read from a folder is listed: not "." or ".." (a search adds those itself
// where they belong), and no backslash, which cannot be written in Windows form, so nothing
// could address such an entry later.
inline bool isListedName(std::string_view name) {
    return name != "." && name != ".." && name.find('\\') == std::string_view::npos;
}

// The attributes an entry of this name and mode shows in a directory search.
uint32_t attributesOf(std::string_view name, mode_t mode);

// True when the folder `entry` (listed in the folder whose device is parentDev) is the root of
// another mount.
bool isMountRoot(const EntryInfo& entry, dev_t parentDev);

// True when a process other than this one has the file open or mapped, as far as /proc lets
// this user see.
bool heldOpenByOtherProcess(const EntryId& file);

// Whether a folder is the current folder of any running process, this one included. A walk
// that removes many folders asks one object throughout: looking through /proc for each folder
// would cost more than the removals, so the answer comes from a look taken at most a second
// ago. A folder that became someone's current folder within that second is still empty when it
// goes, so nothing of anyone's is lost.
class CurrentFolders {
public:
    bool contains(const EntryId& folder);

private:
    std::vector<std::pair<dev_t, ino_t>> folders_;
    std::chrono::steady_clock::time_point taken_{};
    bool valid_ = false;
};

} // namespace platform::fsutil
