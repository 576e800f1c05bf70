// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/fileops.h"

#include "platform/casefold.h"
#include "platform/fsutil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using fsutil::UniqueFd;

// GetCurrentDirectory fills a buffer of 255 characters with its terminator.
constexpr size_t kMaxPathChars = 254;

bool isDevice(mode_t mode) {
    return S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

bool stillSame(int dirFd, const std::string& name, const EntryId& id) {
    const auto now = fsutil::statEntry(dirFd, name.c_str());
    return now && now->id == id;
}

DeleteStatus statusOfUnlink(int error) {
    switch (error) {
    case ENOENT:
        return DeleteStatus::Gone;
    case EACCES:
    case EPERM:
    case EROFS:
        return DeleteStatus::NoPermission;
    case EBUSY:
        return DeleteStatus::MountPoint;
    case ENOTEMPTY:
    case EEXIST:
        return DeleteStatus::NotEmpty;
    default:
        return DeleteStatus::Failed;
    }
}

DeleteStatus unlinkChecked(int dirFd, const std::string& name, const EntryId& id, int flags) {
    if (!stillSame(dirFd, name, id))
        return DeleteStatus::Changed;
    return ::unlinkat(dirFd, name.c_str(), flags) == 0 ? DeleteStatus::Deleted
                                                       : statusOfUnlink(errno);
}

// Opens the file for the in-use check. A file we may not read we may still be able to write,
// and the kernel answers ETXTBSY for a program that is running.
UniqueFd openForLease(int dirFd, const std::string& name, bool& busy) {
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | flags));
    if (!fd && errno == EACCES)
        fd.reset(::openat(dirFd, name.c_str(), O_WRONLY | flags));
    // EWOULDBLOCK: another process holds a lease on it, so it is in use.
    busy = !fd && (errno == ETXTBSY || errno == EWOULDBLOCK);
    return fd;
}

// Unlinks the regular file open as `fd` (or that could not be opened, when `fd` is empty)
// unless another process holds it open or mapped. A write lease is granted only when nobody
// else has the file open, and while we hold it nobody can open it without us hearing of it
// first, so the check and the unlink cannot be split by an opener. The lease goes with the
// descriptor when it is closed.
DeleteStatus unlinkUnusedOpen(int dirFd, const std::string& name, const EntryId& id, int fd) {
    if (fd >= 0) {
        if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0)
            return unlinkChecked(dirFd, name, id, 0);
        if (errno == EAGAIN || errno == EBUSY)
            return DeleteStatus::InUse;
    }
    // No lease to be had here (leases switched off, a file system without them, a file we
    // cannot open): ask /proc instead.
    if (fsutil::heldOpenByOtherProcess(id))
        return DeleteStatus::InUse;
    return unlinkChecked(dirFd, name, id, 0);
}

DeleteStatus unlinkUnused(int dirFd, const std::string& name, const EntryId& id) {
    bool busy = false;
    const UniqueFd fd = openForLease(dirFd, name, busy);
    if (busy)
        return DeleteStatus::InUse;
    if (fd) {
        const auto opened = fsutil::statFd(fd.get());
        if (!opened || opened->id != id)
            return DeleteStatus::Changed;
    }
    return unlinkUnusedOpen(dirFd, name, id, fd.get());
}

// True when the entry is something mounted on its name (a bind-mounted file or folder).
bool isMountedOn(int dirFd, const fsutil::EntryInfo& info) {
    if (info.mountRootKnown)
        return info.mountRoot;
    const auto parent = fsutil::statFd(dirFd);
    return !parent || parent->id.dev != info.id.dev;
}

} // namespace

DeleteStatus deleteEntryAt(int dirFd, const std::string& name, const EntryId& listed) {
    const auto info = fsutil::statEntry(dirFd, name.c_str());
    if (!info)
        return errno == ENOENT ? DeleteStatus::Gone : DeleteStatus::Failed;
    if (info->id != listed)
        return DeleteStatus::Changed;
    if (S_ISDIR(info->mode) || isDevice(info->mode))
        return DeleteStatus::SpecialFile;
    // Run as root, the cleaner must still never remove what belongs to someone else.
    if (info->uid != ::geteuid())
        return DeleteStatus::OtherUser;
    if (isMountedOn(dirFd, *info))
        return DeleteStatus::MountPoint;
    if (S_ISLNK(info->mode))
        return unlinkChecked(dirFd, name, info->id, 0);
    if (!S_ISREG(info->mode))
        return DeleteStatus::SpecialFile;
    return unlinkUnused(dirFd, name, info->id);
}

OpenedEntry::OpenedEntry(int dirFd, std::string_view name) : dirFd_(dirFd), name_(name) {
    bool busy = false;
    fd_ = openForLease(dirFd, name_, busy);
    if (!fd_) {
        gone_ = errno == ENOENT;
        return;
    }
    info_ = fsutil::statFd(fd_.get());
}

DeleteStatus OpenedEntry::remove(uid_t owner) {
    const fsutil::EntryInfo& info = *info_;
    // A link is never opened here; anything but a regular file goes no further.
    if (!S_ISREG(info.mode))
        return DeleteStatus::SpecialFile;
    if (info.uid != owner)
        return DeleteStatus::OtherUser;
    if (isMountedOn(dirFd_, info))
        return DeleteStatus::MountPoint;
    return unlinkUnusedOpen(dirFd_, name_, info.id, fd_.get());
}

DeleteStatus removeFolderAt(int dirFd, const std::string& name,
                            fsutil::CurrentFolders* currentFolders) {
    const auto info = fsutil::statEntry(dirFd, name.c_str());
    if (!info)
        return errno == ENOENT ? DeleteStatus::Gone : DeleteStatus::Failed;
    if (!S_ISDIR(info->mode))
        return DeleteStatus::SpecialFile;
    if (info->uid != ::geteuid())
        return DeleteStatus::OtherUser;
    if (isMountedOn(dirFd, *info))
        return DeleteStatus::MountPoint;
    // Linux would remove a folder that a process still works in; the original platform refuses.
    fsutil::CurrentFolders now;
    if ((currentFolders ? *currentFolders : now).contains(info->id))
        return DeleteStatus::Busy;
    return unlinkChecked(dirFd, name, info->id, AT_REMOVEDIR);
}

std::string currentDirectory(const DriveMap& drives) {
    const MallocString cwd(::getcwd(nullptr, 0));
    if (!cwd)
        return {};
    // getcwd answers the canonical path, with no link in it.
    const std::string windows = drives.toWindows(cwd.get()).value_or(std::string());
    return codePointCount(windows) > kMaxPathChars ? std::string() : windows;
}

std::string currentPosixDirectory() {
    const MallocString cwd(::getcwd(nullptr, 0));
    return cwd ? std::string(cwd.get()) : std::string();
}

} // namespace platform
