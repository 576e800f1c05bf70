// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Folder listings read ahead of the tree walk on a few threads of its own. A cold disk answers
// one read at a time slowly but several at once nearly as fast, so the readers keep the next
// folders of the walk, in the walk's own order, in flight while the walk handles the current
// one. They open folders by the walk's rules (from the parent's descriptor, never through a
// link, never into another file system), only read, and never decide anything: the walk takes
// each folder in its order, and uses what was read only while the folder's name still holds
// the folder that was read, so nothing it does differs from a walk without them.

#include "platform/entryid.h"
#include "platform/folderlisting.h"
#include "platform/fsutil.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace scan {

// Opens subfolders for the walk. Where the kernel can refuse a link and a mount on the way by
// itself (openat2), a subfolder that opens needs no look at its inode: it is a folder of the
// same mount. Elsewhere each one is looked at after it was opened. Safe on several threads.
class FolderOpener {
public:
    explicit FolderOpener(dev_t dev) : dev_(dev) {}

    // The subfolder, or an empty descriptor; `enter` is false for what is not walked at all
    // (links, files listed without a kind, entries gone meanwhile, other file systems).
    platform::fsutil::UniqueFd open(int parentFd, const char* name, bool& enter);

private:
    const dev_t dev_; // every folder the walk enters is on the root's mount
    std::atomic<bool> kernelChecks_{true};
};

// A folder of the walk: its descriptor, its listing, which entries may be subfolders, and the
// subfolders read ahead of the walk.
struct Folder {
    // Shared with a reader that opens a subfolder from it while the walk may let it go.
    std::shared_ptr<platform::fsutil::UniqueFd> fd;
    platform::EntryId id; // of the open folder; known for folders read ahead
    std::optional<platform::FolderListing> listing;
    std::vector<uint32_t> subfolders; // entries that may be folders, in listing order

    // Read-ahead bookkeeping, under the ReadAhead's lock.
    enum class State : uint8_t { Reading, Ready, Failed } state = State::Ready;
    bool counted = false;  // counts against the read-ahead's budget
    size_t entryCount = 0; // of the listing, once read
    size_t aheadBase = 0;  // the subfolder index of ahead.front()
    std::deque<std::shared_ptr<Folder>> ahead;

    // Reads the listing of the open folder and notes its possible subfolders.
    void read();
    std::string_view subfolderName(size_t index) const {
        return listing->entries()[subfolders[index]].name;
    }
};
using FolderPtr = std::shared_ptr<Folder>;

// Tells from the time the walk's own folder reads take whether they wait on the disk: a read
// from the cache takes microseconds, one from a disk a good part of a millisecond. A single slow
// read may be the walk losing its processor for a while, so it takes several among the last few.
class SlowReads {
public:
    // `needed` slow reads among the last 64.
    explicit SlowReads(unsigned needed) : needed_(needed) {}
    // One folder the walk opened and read itself, `elapsed` from opening it to having its
    // listing of `entries` entries. True once `needed` of the last 64 were slow.
    bool note(std::chrono::nanoseconds elapsed, size_t entries);

private:
    const unsigned needed_;
    uint64_t last_ = 0; // one bit a read, the latest lowest
};

// The readers and the walk's trail they read ahead of. Every call but the constructor comes
// from the walk's thread. Until the readers are started, and with none, take() always answers
// null and the walk reads every folder itself.
class ReadAhead {
public:
    // Folders read and not yet taken by the walk, each with its descriptor open. A cold disk
    // keeps the readers waiting on a few slow reads now and then, and they need this much room
    // to go on meanwhile. Half of it is for anywhere ahead; the rest only below the folder the
    // walk is in, which it needs first (it may have read that folder itself while the readers
    // were further ahead). Under a low limit of open descriptors the room is what the limit
    // leaves beside the walk's own open levels.
    static constexpr size_t MaxFolders = 256;
    // Entries of the listings read and not yet taken: what a few huge folders may hold.
    static constexpr size_t MaxEntries = 1u << 18;

    // Up to `readers` threads, started by start().
    ReadAhead(unsigned readers, FolderOpener& opener);
    // Stops the readers and waits for them; a read in progress is finished first.
    ~ReadAhead();
    // Starts the readers (once); they go on from where the walk is.
    void start();
    // Whether there are readers start() would start.
    bool startable() const { return wanted_ > 0; }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The walk has read `folder` and walks its subfolders next.
    void descend(FolderPtr folder);
    // The walk is done with the deepest folder of its trail.
    void ascend();
    // The walk comes to subfolder `index` of the deepest folder (after those before it): what
    // was read ahead for it, waiting while it is being read, or null. A folder handed over is
    // Ready (open and read) or Failed (it could not be opened or read).
    FolderPtr take(size_t index);
    // A far folder of the trail is closed, or open again.
    void setDescriptor(Folder& folder, std::shared_ptr<platform::fsutil::UniqueFd> fd);

private:
    void run();
    bool nextWork(FolderPtr& parent, size_t& index);
    bool findIn(const FolderPtr& folder, FolderPtr& parent, size_t& index, size_t& looked);
    void release(Folder& folder, bool withSubfolders);
    void wakeReader();
    void roomMade();

    FolderOpener& opener_;
    unsigned wanted_; // readers to start; none once they were
    std::mutex mutex_;
    std::condition_variable work_;  // readers wait for something to read
    std::condition_variable ready_; // the walk waits for a folder being read
    std::vector<FolderPtr> trail_;  // the walk's open folders, the deepest last
    const size_t maxFolders_;       // all in all
    const size_t anywhere_;         // for folders anywhere ahead
    size_t aheadFolders_ = 0;
    size_t aheadEntries_ = 0;
    unsigned idle_ = 0;
    bool walkWaiting_ = false;
    bool stopping_ = false;
    std::vector<std::thread> readers_;
};

} // namespace scan
