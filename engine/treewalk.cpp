// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/treewalk.h"

#include "engine/readahead.h"

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace scan {

namespace {

using platform::fsutil::UniqueFd;

struct Level {
    FolderPtr folder;     // its descriptor is closed for far ancestors, reopened on the way back
    platform::EntryId id; // known for the root and for levels whose folder was closed
    std::string name;     // in the parent
    size_t pathLength = 0;
    size_t next = 0;   // the next of folder->subfolders to walk
    bool lost = false; // could not be reached again as the folder it was
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int fdOf(const Level& level) {
    return level.folder->fd ? level.folder->fd->get() : -1;
}

// The parent of `child` through "..", accepted only when it is still the folder `expected`.
UniqueFd reopenParent(const Level& child, const platform::EntryId& expected) {
    if (!child.folder->fd)
        return UniqueFd();
    UniqueFd up(::openat(child.folder->fd->get(), "..", kFolderFlags));
    const auto info = up ? platform::fsutil::statFd(up.get()) : std::nullopt;
    if (!info || info->id != expected)
        return UniqueFd();
    return up;
}

// Whether the name `name` in the open folder `parentFd` still holds the folder read ahead as
// `folder`, so that using it is what opening the name now would give.
bool stillThere(int parentFd, const char* name, const Folder& folder) {
    const auto now = platform::fsutil::statEntry(parentFd, name);
    return now && now->id == folder.id;
}

class Walk {
public:
    Walk(UniqueFd root, const platform::EntryId& rootId, std::string rootPath,
         TreeWalk::Visitor& visitor, TreeWalk::ReadAheadPlan plan)
        : opener_(rootId.dev), readAhead_(plan.readers, opener_), slowReads_(plan.slowReads),
          path_(std::move(rootPath)), visitor_(visitor) {
        if (plan.slowReads == 0)
            readAhead_.start();
        auto folder = std::make_shared<Folder>();
        folder->fd = std::make_shared<UniqueFd>(std::move(root));
        folder->id = rootId;
        stack_.push_back(Level{std::move(folder), rootId, {}, path_.size(), 0, false});
    }

    void run();

private:
    void read(Level& level);
    // The next subfolder of `top` to walk, opened (and perhaps read) or null.
    FolderPtr open(Level& top, const std::string& name, size_t index, bool& enter);
    void closeFarLevel(Level& far);
    void leave();

    using Clock = std::chrono::steady_clock;

    FolderOpener opener_;
    // Destroyed after the stack, so the readers are stopped and joined last of all; they share
    // every folder they use with it.
    ReadAhead readAhead_;
    SlowReads slowReads_;
    // When the walk began to open the folder it reads next itself; timed only while the
    // readers may still be started. The time to its listing includes the visitor's note of
    // entering it, which waits only while the user is asked whether to stop the pass.
    Clock::time_point opening_;
    std::string path_;
    TreeWalk::Visitor& visitor_;
    std::vector<Level> stack_;
};

// Reads a folder (unless it was read ahead), lets the readers go on below it, and hands its
// files to the visitor.
void Walk::read(Level& level) {
    Folder& folder = *level.folder;
    if (!folder.listing) {
        folder.read();
        if (readAhead_.startable() &&
            slowReads_.note(Clock::now() - opening_, folder.listing->entries().size()))
            readAhead_.start();
    }
    readAhead_.descend(level.folder);
    visitor_.files(path_, *folder.listing);
}

FolderPtr Walk::open(Level& top, const std::string& name, size_t index, bool& enter) {
    const int parentFd = fdOf(top);
    FolderPtr ahead = readAhead_.take(index);
    if (ahead && ahead->state == Folder::State::Ready &&
        stillThere(parentFd, name.c_str(), *ahead)) {
        enter = true;
        return ahead;
    }
    // Not read ahead, or no longer what the name holds: opened now, as it always was.
    if (readAhead_.startable())
        opening_ = Clock::now();
    UniqueFd fd = opener_.open(parentFd, name.c_str(), enter);
    if (!fd)
        return nullptr;
    auto folder = std::make_shared<Folder>();
    folder->fd = std::make_shared<UniqueFd>(std::move(fd));
    return folder;
}

// Closes the folder of a level far up the walk, keeping what it was, so that it is accepted
// again only as that folder. A level already closed on an earlier way down stays as it is.
void Walk::closeFarLevel(Level& far) {
    if (!far.folder->fd)
        return;
    const auto info = platform::fsutil::statFd(far.folder->fd->get());
    if (info)
        far.id = info->id;
    else
        far.lost = true;
    readAhead_.setDescriptor(*far.folder, nullptr);
}

void Walk::leave() {
    Level& top = stack_.back();
    Level& parent = stack_[stack_.size() - 2];
    if (!parent.folder->fd && !parent.lost) {
        UniqueFd up = reopenParent(top, parent.id);
        parent.lost = !up;
        if (up)
            readAhead_.setDescriptor(*parent.folder, std::make_shared<UniqueFd>(std::move(up)));
    }
    const std::string name = std::move(top.name);
    readAhead_.ascend();
    stack_.pop_back();
    path_.resize(parent.pathLength);
    visitor_.left(parent.lost ? -1 : fdOf(parent), name);
}

void Walk::run() {
    opening_ = Clock::now(); // the root was opened just before
    read(stack_.back());
    while (!stack_.empty()) {
        Level& top = stack_.back();
        if (top.lost || top.next >= top.folder->subfolders.size()) {
            if (stack_.size() == 1)
                break;
            leave();
            continue;
        }
        const size_t index = top.next++;
        const platform::FolderListing::Entry& entry =
            top.folder->listing->entries()[top.folder->subfolders[index]];
        if (entry.removed) { // a file listed without a kind, deleted under a mask
            readAhead_.take(index);
            continue;
        }
        const std::string name(entry.name);
        bool enter = false;
        FolderPtr child = open(top, name, index, enter);
        if (!enter)
            continue;
        path_.append(name);
        path_.push_back('\\');
        visitor_.entering(path_);
        if (!child) {
            path_.resize(top.pathLength);
            visitor_.left(fdOf(top), name);
            continue;
        }
        stack_.push_back(Level{std::move(child), {}, name, path_.size(), 0, false});
        // A deep tree keeps only its nearest levels open.
        if (stack_.size() > TreeWalk::OpenLevels)
            closeFarLevel(stack_[stack_.size() - 1 - TreeWalk::OpenLevels]);
        read(stack_.back());
    }
}

} // namespace

void TreeWalk::walk(UniqueFd root, std::string rootPath, Visitor& visitor, ReadAheadPlan plan) {
    if (!root)
        return;
    const auto rootInfo = platform::fsutil::statFd(root.get());
    if (!rootInfo)
        return;
    Walk(std::move(root), rootInfo->id, std::move(rootPath), visitor, plan).run();
}

} // namespace scan
