// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Changing the file tree. The walkers delete relative to the descriptor of the folder an entry
// was listed in. None of these throws.

#include "platform/dirsearch.h"
#include "platform/drives.h"
#include "platform/entryid.h"
#include "platform/fsutil.h"

#include <optional>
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

// A file of a listing that is to be deleted right away, looked at through a descriptor of its
// own: the look gives what the listing would have told of it, and the deletion then needs to
// ask its name only whether it still holds that file. Per deleted file that is an open, a look
// at the open file, the lease that proves it unused, one look at the name, the unlink and the
// close. The checks are those of deleteEntryAt.
class OpenedEntry {
public:
    // Opens the entry `name` of the open folder `dirFd` without following a link. Nothing is
    // open afterwards when the name is gone (gone() tells) or the entry cannot be opened
    // here (a link, a file in use under another's lease, one we may neither read nor write).
    OpenedEntry(int dirFd, std::string_view name);

    bool isOpen() const { return info_.has_value(); }
    bool gone() const { return gone_; }
    // What the open entry is; only while isOpen().
    const fsutil::EntryInfo& info() const { return *info_; }
    // Deletes the entry, which must belong to `owner`, as deleteEntryAt would.
    DeleteStatus remove(uid_t owner);

private:
    int dirFd_;
    std::string name_;
    fsutil::UniqueFd fd_;
    std::optional<fsutil::EntryInfo> info_;
    bool gone_ = false;
};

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
// The same as a POSIX path, for a folder no drive covers; empty when unknown.
std::string currentPosixDirectory();

} // namespace platform
