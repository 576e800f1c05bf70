// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "scan/treewalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <vector>

namespace scan {

namespace {

using platform::fsutil::UniqueFd;

struct Level {
    UniqueFd fd; // closed for far ancestors, reopened on the way back
    platform::EntryId id;
    std::string name; // in the parent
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
            level.subfolders.push_back(std::move(entry.name));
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

} // namespace

void TreeWalk::walk(UniqueFd root, std::string& path, Visitor& visitor) {
    const auto rootInfo = platform::fsutil::statFd(root.get());
    if (!rootInfo)
        return;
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
        UniqueFd child(::openat(top.fd.get(), name.c_str(), kFolderFlags));
        const auto info = child ? platform::fsutil::statFd(child.get())
                                : platform::fsutil::statEntry(top.fd.get(), name.c_str());
        // Links, files that were listed without a kind, entries gone meanwhile, and folders
        // of other file systems are not entered.
        if (!info || !S_ISDIR(info->mode) || platform::fsutil::isMountRoot(*info, top.id.dev))
            continue;
        path.append(name);
        path.push_back('\\');
        visitor.entering(path);
        if (!child) {
            path.resize(top.pathLength);
            visitor.left(top.fd.get(), name);
            continue;
        }
        stack.push_back(Level{std::move(child), info->id, name, path.size(), {}, 0, false});
        // A deep tree keeps only its nearest levels open.
        if (stack.size() > OpenLevels)
            stack[stack.size() - 1 - OpenLevels].fd.reset();
        readLevel(stack.back(), visitor);
    }
    path.resize(stack.front().pathLength);
}

} // namespace scan
