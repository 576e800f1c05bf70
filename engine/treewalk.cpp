// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/treewalk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace scan {

namespace {

using platform::fsutil::UniqueFd;

struct Level {
    UniqueFd fd;          // closed for far ancestors, reopened on the way back
    platform::EntryId id; // known for the root and for levels whose folder was closed
    std::string name;     // in the parent
    size_t pathLength = 0;
    std::vector<std::string> subfolders;
    size_t next = 0;
    bool lost = false; // could not be reached again as the folder it was
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Reads a folder, hands its files to the visitor and keeps the names that may be subfolders.
void readLevel(Level& level, TreeWalk::Visitor& visitor) {
    platform::FolderListing listing(level.fd.get());
    visitor.files(listing);
    for (auto& entry : listing.entries()) {
        if (!entry.removed && (entry.type == DT_DIR || entry.type == DT_UNKNOWN))
            level.subfolders.emplace_back(entry.name);
    }
}

// The parent of `child` through "..", accepted only when it is still the folder `expected`.
UniqueFd reopenParent(const Level& child, const platform::EntryId& expected) {
    if (!child.fd)
        return UniqueFd();
    UniqueFd up(::openat(child.fd.get(), "..", kFolderFlags));
    const auto info = up ? platform::fsutil::statFd(up.get()) : std::nullopt;
    if (!info || info->id != expected)
        return UniqueFd();
    return up;
}

// Opens subfolders for the walk. Where the kernel can refuse a link and a mount on the way by
// itself (openat2), a subfolder that opens needs no look at its inode: it is a folder of the
// same mount. Elsewhere each one is looked at after it was opened.
class SubfolderOpener {
public:
    explicit SubfolderOpener(dev_t dev) : dev_(dev) {}

    // The subfolder, or an empty descriptor with `info` telling what the name holds (nothing
    // when it holds nothing any more). `enter` is false for what is not walked at all.
    UniqueFd open(int parentFd, const std::string& name, bool& enter) {
        UniqueFd child;
        if (kernelChecks_) {
            struct open_how how;
            std::memset(&how, 0, sizeof how);
            how.flags = kFolderFlags;
            how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
            const long fd = ::syscall(SYS_openat2, parentFd, name.c_str(), &how, sizeof how);
            if (fd >= 0) {
                enter = true;
                return UniqueFd(static_cast<int>(fd));
            }
            // Old kernels lack the call; container filters often answer EPERM for calls they
            // do not know.
            if (errno == ENOSYS || errno == EPERM)
                kernelChecks_ = false;
        }
        if (!kernelChecks_)
            child.reset(::openat(parentFd, name.c_str(), kFolderFlags));
        const auto info = child ? platform::fsutil::statFd(child.get())
                                : platform::fsutil::statEntry(parentFd, name.c_str());
        // Links, files that were listed without a kind, entries gone meanwhile, and folders
        // of other file systems are not entered.
        enter = info && S_ISDIR(info->mode) && !platform::fsutil::isMountRoot(*info, dev_);
        if (!enter)
            child.reset();
        return child;
    }

private:
    // Every folder the walk enters is on the root's mount.
    const dev_t dev_;
    bool kernelChecks_ = true;
};

// Closes the folder of a level far up the walk, keeping what it was, so that it is accepted
// again only as that folder. A level already closed on an earlier way down stays as it is.
void closeFarLevel(Level& far) {
    if (!far.fd)
        return;
    const auto info = platform::fsutil::statFd(far.fd.get());
    if (info)
        far.id = info->id;
    else
        far.lost = true;
    far.fd.reset();
}

} // namespace

void TreeWalk::walk(UniqueFd root, std::string& path, Visitor& visitor) {
    const auto rootInfo = platform::fsutil::statFd(root.get());
    if (!rootInfo)
        return;
    SubfolderOpener opener(rootInfo->id.dev);
    std::vector<Level> stack;
    stack.push_back(Level{std::move(root), rootInfo->id, {}, path.size(), {}, 0, false});
    readLevel(stack.back(), visitor);

    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.lost || top.next >= top.subfolders.size()) {
            if (stack.size() == 1)
                break;
            Level& parent = stack[stack.size() - 2];
            if (!parent.fd && !parent.lost) {
                parent.fd = reopenParent(top, parent.id);
                parent.lost = !parent.fd;
            }
            const std::string name = std::move(top.name);
            stack.pop_back();
            path.resize(parent.pathLength);
            visitor.left(parent.lost ? -1 : parent.fd.get(), name);
            continue;
        }
        const std::string& name = top.subfolders[top.next++];
        bool enter = false;
        UniqueFd child = opener.open(top.fd.get(), name, enter);
        if (!enter)
            continue;
        path.append(name);
        path.push_back('\\');
        visitor.entering(path);
        if (!child) {
            path.resize(top.pathLength);
            visitor.left(top.fd.get(), name);
            continue;
        }
        stack.push_back(Level{std::move(child), {}, name, path.size(), {}, 0, false});
        // A deep tree keeps only its nearest levels open.
        if (stack.size() > OpenLevels)
            closeFarLevel(stack[stack.size() - 1 - OpenLevels]);
        readLevel(stack.back(), visitor);
    }
    path.resize(stack.front().pathLength);
}

} // namespace scan
