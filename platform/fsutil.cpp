// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/fsutil.h"

#include "platform/fdio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <sys/syscall.h>
#include <sys/sysmacros.h>

namespace platform::fsutil {

namespace {

// A readable listing of a folder given by descriptor; takes ownership of the descriptor.
DirPtr openListing(UniqueFd fd) {
    if (!fd)
        return nullptr;
    DIR* dir = ::fdopendir(fd.get());
    if (dir)
        fd.release();
    return DirPtr(dir);
}

bool isPid(const char* name) {
    if (*name == '\0')
        return false;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
    }
    return true;
}

// Calls fn(name) for every process folder in /proc.
template <typename Fn> void forEachProcess(Fn&& fn) {
    DirPtr proc(::opendir("/proc"));
    if (!proc)
        return;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (isPid(entry->d_name))
            fn(::dirfd(proc.get()), entry->d_name);
    }
}

bool sameFile(const struct stat& st, const EntryId& id) {
    return st.st_dev == id.dev && st.st_ino == id.ino;
}

std::string readWhole(int dirFd, const char* path) {
    std::string text;
    UniqueFd fd(::openat(dirFd, path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return text;
    readToEnd(fd.get(), text); // what could be read is what there is
    return text;
}

bool fdsHold(int procFd, const std::string& pid, const EntryId& file) {
    DirPtr fds = openListing(
        UniqueFd(::openat(procFd, (pid + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!fds)
        return false;
    while (const dirent* entry = ::readdir(fds.get())) {
        if (!isPid(entry->d_name))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(fds.get()), entry->d_name, &st, 0) == 0 && sameFile(st, file))
            return true;
    }
    return false;
}

// A mapping keeps a file in use even after its descriptor was closed.
bool mapsHold(int procFd, const std::string& pid, const EntryId& file) {
    const std::string maps = readWhole(procFd, (pid + "/maps").c_str());
    size_t pos = 0;
    while (pos < maps.size()) {
        size_t end = maps.find('\n', pos);
        if (end == std::string::npos)
            end = maps.size();
        const std::string line = maps.substr(pos, end - pos);
        pos = end + 1;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line.c_str(), "%*s %*s %*s %x:%x %llu", &major, &minor, &inode) == 3 &&
            inode == file.ino && ::makedev(major, minor) == file.dev)
            return true;
    }
    return false;
}

} // namespace

// The paths handed here are already resolved lexically; a "." or ".." left in one is a
// mistake, and ".." could climb out of a folder that was swapped meanwhile.
static bool hasDotComponent(std::string_view relative) {
    size_t pos = 0;
    while (pos <= relative.size()) {
        size_t end = relative.find('/', pos);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view part = relative.substr(pos, end - pos);
        if (part == "." || part == "..")
            return true;
        pos = end + 1;
    }
    return false;
}

UniqueFd openByWalk(int rootFd, std::string_view relative, int flags) {
    flags |= O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    if (hasDotComponent(relative))
        return UniqueFd();
    UniqueFd current;
    int at = rootFd;
    size_t pos = 0;
    for (;;) {
        while (pos < relative.size() && relative[pos] == '/')
            ++pos;
        if (pos >= relative.size())
            break;
        size_t end = relative.find('/', pos);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string component(relative.substr(pos, end - pos));
        pos = end;
        bool last = relative.find_first_not_of('/', pos) == std::string_view::npos;
        const int stepFlags = last ? flags : (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        UniqueFd next(::openat(at, component.c_str(), stepFlags));
        if (!next)
            return UniqueFd();
        current = std::move(next);
        at = current.get();
        if (last)
            return current;
    }
    return UniqueFd(::openat(rootFd, ".", flags));
}

UniqueFd openBeneath(int rootFd, std::string_view relative, int flags) {
    if (hasDotComponent(relative))
        return UniqueFd();
    struct open_how how;
    std::memset(&how, 0, sizeof how);
    how.flags = static_cast<uint64_t>(flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    const std::string path = relative.empty() ? std::string(".") : std::string(relative);
    const long fd = ::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
    if (fd >= 0)
        return UniqueFd(static_cast<int>(fd));
    // Old kernels lack the call; container filters often answer EPERM for calls they do not
    // know. Either way the walk gives the same guarantee, just more slowly.
    if (errno == ENOSYS || errno == EPERM)
        return openByWalk(rootFd, relative, flags);
    return UniqueFd();
}

UniqueFd openAbsoluteNoLinks(const std::string& path, int flags) {
    if (path.empty() || path.front() != '/')
        return UniqueFd();
    const UniqueFd top(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top)
        return UniqueFd();
    return openBeneath(top.get(), std::string_view(path).substr(1), flags);
}

UniqueFd openDriveRoot(const Drive& drive) {
    if (drive.refused)
        return UniqueFd();
    UniqueFd root = openAbsoluteNoLinks(drive.root, O_RDONLY);
    if (!root || !drive.idKnown)
        return root;
    // Traded for another folder since the map was made (a link is refused above).
    const auto now = statFd(root.get());
    if (!now || now->id != drive.id)
        return UniqueFd();
    return root;
}

static std::optional<EntryInfo> statxInfo(int dirFd, const char* name, int flags) {
    struct statx stx;
    if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT,
                STATX_TYPE | STATX_MODE | STATX_INO | STATX_UID | STATX_SIZE | STATX_BTIME,
                &stx) != 0)
        return std::nullopt;
    EntryInfo info;
    info.id.dev = ::makedev(stx.stx_dev_major, stx.stx_dev_minor);
    info.id.ino = stx.stx_ino;
    info.id.kind = stx.stx_mode & S_IFMT;
    info.mode = stx.stx_mode;
    info.uid = stx.stx_uid;
    info.size = stx.stx_size;
    if (stx.stx_mask & STATX_BTIME) {
        info.id.hasBirth = true;
        info.id.birthSec = stx.stx_btime.tv_sec;
        info.id.birthNsec = stx.stx_btime.tv_nsec;
    }
    info.mountRootKnown = (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
    info.mountRoot = (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return info;
}

std::optional<EntryInfo> statEntry(int dirFd, const char* name) {
    return statxInfo(dirFd, name, AT_SYMLINK_NOFOLLOW);
}

std::optional<EntryInfo> statFd(int fd) {
    return statxInfo(fd, "", AT_EMPTY_PATH);
}

uint32_t attributesOf(std::string_view name, mode_t mode) {
    uint32_t attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISSOCK(mode) || S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode))
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    else
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (!name.empty() && name.front() == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if ((mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

bool isMountRoot(const EntryInfo& entry, dev_t parentDev) {
    if (entry.mountRootKnown)
        return entry.mountRoot;
    return entry.id.dev != parentDev;
}

bool heldOpenByOtherProcess(const EntryId& file) {
    const std::string self = std::to_string(::getpid());
    bool held = false;
    forEachProcess([&](int procFd, const char* pid) {
        if (held || self == pid)
            return;
        const std::string name(pid);
        held = fdsHold(procFd, name, file) || mapsHold(procFd, name, file);
    });
    return held;
}

bool CurrentFolders::contains(const EntryId& folder) {
    const auto now = std::chrono::steady_clock::now();
    if (!valid_ || now - taken_ > std::chrono::seconds(1)) {
        folders_.clear();
        forEachProcess([&](int procFd, const char* pid) {
            struct stat st;
            if (::fstatat(procFd, (std::string(pid) + "/cwd").c_str(), &st, 0) == 0)
                folders_.emplace_back(st.st_dev, st.st_ino);
        });
        taken_ = now;
        valid_ = true;
    }
    for (const auto& [dev, ino] : folders_)
        if (dev == folder.dev && ino == folder.ino)
            return true;
    return false;
}

} // namespace platform::fsutil
