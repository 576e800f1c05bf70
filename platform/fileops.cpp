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

// GetTempPath and GetCurrentDirectory fill a buffer of 255 characters with its terminator.
constexpr size_t kMaxPathChars = 254;

bool isDevice(mode_t mode) {
    return S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

bool stillSame(int dirFd, const std::string& name, const EntryId& id) {
    const auto now = fsutil::statEntry(dirFd, name.c_str());
    return now && now->id == id;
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

// Unlinks a regular file unless another process holds it open or mapped. A write lease is
// granted only when nobody else has the file open, and while we hold it nobody can open it
// without us hearing of it first, so the check and the unlink cannot be split by an opener.
bool unlinkUnused(int dirFd, const std::string& name, const EntryId& id) {
    bool busy = false;
    const UniqueFd fd = openForLease(dirFd, name, busy);
    if (busy)
        return false;
    if (fd) {
        struct stat st;
        if (::fstat(fd.get(), &st) != 0 || st.st_dev != id.dev || st.st_ino != id.ino)
            return false;
        if (::fcntl(fd.get(), F_SETLEASE, F_WRLCK) == 0) {
            const bool removed =
                stillSame(dirFd, name, id) && ::unlinkat(dirFd, name.c_str(), 0) == 0;
            ::fcntl(fd.get(), F_SETLEASE, F_UNLCK);
            return removed;
        }
        if (errno == EAGAIN || errno == EBUSY)
            return false;
    }
    // No lease to be had here (leases switched off, a file system without them, a file we
    // cannot open): ask /proc instead.
    if (fsutil::heldOpenByOtherProcess(id))
        return false;
    return stillSame(dirFd, name, id) && ::unlinkat(dirFd, name.c_str(), 0) == 0;
}

std::string windowsFolder(const DriveMap& drives, const char* posix) {
    char* real = ::realpath(posix, nullptr);
    if (!real)
        return {};
    const std::optional<std::string> windows = drives.toWindows(real);
    std::free(real);
    return windows ? *windows : std::string();
}

bool clearAttributesAt(const fsutil::ParentRef& parent) {
    const auto info = fsutil::statEntry(parent.dir.get(), parent.name.c_str());
    if (!info)
        return false;
    if (S_ISLNK(info->mode))
        return true; // a link has no attributes of its own, and its target is not ours to touch
    if (info->mode & S_IWUSR)
        return true;
    if (!(S_ISREG(info->mode) || S_ISDIR(info->mode)) || info->uid != ::geteuid())
        return false;
    return ::fchmodat(parent.dir.get(), parent.name.c_str(), (info->mode & 07777) | S_IWUSR,
                      AT_SYMLINK_NOFOLLOW) == 0 ||
           // Older C libraries refuse the flag outright; the entry is known not to be a link.
           (errno == ENOTSUP && stillSame(parent.dir.get(), parent.name, info->id) &&
            ::fchmodat(parent.dir.get(), parent.name.c_str(), (info->mode & 07777) | S_IWUSR, 0) ==
                0);
}

bool deleteAt(const fsutil::ParentRef& parent, const EntryId* listed) {
    const int dirFd = parent.dir.get();
    const auto info = fsutil::statEntry(dirFd, parent.name.c_str());
    if (!info || S_ISDIR(info->mode) || isDevice(info->mode))
        return false;
    // Run as root, the cleaner must still never remove what belongs to someone else.
    if (info->uid != ::geteuid())
        return false;
    if (listed && !(*listed == info->id))
        return false;
    if (S_ISLNK(info->mode))
        return ::unlinkat(dirFd, parent.name.c_str(), 0) == 0;
    if (!S_ISREG(info->mode))
        return false;
    return unlinkUnused(dirFd, parent.name, info->id);
}

} // namespace

bool clearAttributes(const DriveMap& drives, std::string_view path) {
    const auto parent = fsutil::openParent(drives, path);
    return parent && clearAttributesAt(*parent);
}

bool deleteFile(const DriveMap& drives, std::string_view path, const EntryId* listed) {
    const auto parent = fsutil::openParent(drives, path);
    return parent && deleteAt(*parent, listed);
}

bool clearAttributesAndDelete(const DriveMap& drives, std::string_view path,
                              const EntryId* listed) {
    const auto parent = fsutil::openParent(drives, path);
    if (!parent)
        return false;
    clearAttributesAt(*parent); // a failure here shows in the deletion
    return deleteAt(*parent, listed);
}

bool removeDirectory(const DriveMap& drives, std::string_view path) {
    const auto parent = fsutil::openParent(drives, path);
    if (!parent)
        return false;
    const int dirFd = parent->dir.get();
    const auto info = fsutil::statEntry(dirFd, parent->name.c_str());
    const auto parentInfo = fsutil::statFd(dirFd);
    if (!info || !parentInfo || !S_ISDIR(info->mode) || info->uid != ::geteuid())
        return false;
    if (fsutil::isMountRoot(*info, parentInfo->id.dev))
        return false;
    // Linux would remove a folder that a process still works in; the original platform refuses.
    if (fsutil::isCurrentFolderOfAnyProcess(info->id))
        return false;
    return ::unlinkat(dirFd, parent->name.c_str(), AT_REMOVEDIR) == 0;
}

std::string tempPath(const DriveMap& drives) {
    const char* tmpdir = std::getenv("TMPDIR");
    struct stat st;
    const char* folder =
        (tmpdir && tmpdir[0] == '/' && ::stat(tmpdir, &st) == 0 && S_ISDIR(st.st_mode)) ? tmpdir
                                                                                        : "/tmp";
    std::string windows = windowsFolder(drives, folder);
    if (windows.empty())
        return {};
    if (windows.back() != '\\')
        windows.push_back('\\');
    return codePointCount(windows) > kMaxPathChars ? std::string() : windows;
}

std::string currentDirectory(const DriveMap& drives) {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return {};
    std::string windows = windowsFolder(drives, cwd);
    std::free(cwd);
    return codePointCount(windows) > kMaxPathChars ? std::string() : windows;
}

} // namespace platform
