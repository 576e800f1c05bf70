// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Changing the file tree. The walkers delete relative to the descriptor of the folder an entry
// was listed in. None of these throws.

#include "platform/dirsearch.h"
#include "platform/drives.h"
#include "platform/entryid.h"

#include <string>
#include <string_view>

namespace platform {

// Why an entry was or was not deleted or removed.
enum class DeleteStatus {
    Deleted,
    InUse,        // a running process holds the file open or mapped
    OtherUser,    // owned by another user: never ours to delete, even as root
    SpecialFile,  // a socket, FIFO or device node, or a folder where a file was listed
    Changed,      // the name no longer holds the entry that was listed
    MountPoint,   // something is mounted on it
    NotEmpty,     // a folder that still holds something
    Busy,         // a folder that is the current folder of a running process
    NoPermission, // the system refused
    Gone,         // nothing by that name any more
    Failed,       // any other failure
};

// DeleteFile on the entry `name` of the open folder `dirFd`: removes a regular file or a
// symbolic link (the link only), and only while the name still holds `listed`. Nothing but the
// deleted entry changes: a read-only file goes without its mode being touched (unlinking needs
// no write permission on the file itself), so a file with other hard links keeps its mode.
DeleteStatus deleteEntryAt(int dirFd, const std::string& name, const EntryId& listed);

namespace fsutil {
class CurrentFolders;
}

// RemoveDirectory on the folder `name` of the open folder `dirFd`: an empty folder of this
// user that is no mount point and no process's current folder (as `currentFolders` saw them
// lately, or as /proc says now when it is null).
DeleteStatus removeFolderAt(int dirFd, const std::string& name,
                            fsutil::CurrentFolders* currentFolders = nullptr);

// GetCurrentDirectory: the process's current folder in Windows form, no trailing backslash
// except at a drive root ("C:\"). Empty when uncovered or longer than 254 characters.
std::string currentDirectory(const DriveMap& drives);

} // namespace platform
