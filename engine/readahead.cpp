// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/readahead.h"

#include "engine/treewalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace scan {

using platform::fsutil::UniqueFd;

namespace {
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// How many folders a reader looks through for the next one to read.
constexpr size_t kMaxLook = 4 * ReadAhead::MaxFolders + 64;

// What the limit of open descriptors leaves for folders read ahead: the walk keeps its own
// open levels, and a pass needs a few dozen more (journal, settings, the files it deletes).
size_t roomForFolders() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return ReadAhead::MaxFolders;
    const rlim_t taken = TreeWalk::OpenLevels + 96;
    if (limit.rlim_cur <= taken + 8)
        return 8;
    return std::min<size_t>(ReadAhead::MaxFolders, limit.rlim_cur - taken);
}
} // namespace

UniqueFd FolderOpener::open(int parentFd, const char* name, bool& enter) {
    UniqueFd child;
    if (kernelChecks_.load(std::memory_order_relaxed)) {
        struct open_how how;
        std::memset(&how, 0, sizeof how);
        how.flags = kFolderFlags;
        how.resolve = RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, parentFd, name, &how, sizeof how);
        if (fd >= 0) {
            enter = true;
            return UniqueFd(static_cast<int>(fd));
        }
        // Old kernels lack the call; container filters often answer EPERM for calls they
        // do not know.
        if (errno == ENOSYS || errno == EPERM)
            kernelChecks_.store(false, std::memory_order_relaxed);
    }
    if (!kernelChecks_.load(std::memory_order_relaxed))
        child.reset(::openat(parentFd, name, kFolderFlags));
    const auto info =
        child ? platform::fsutil::statFd(child.get()) : platform::fsutil::statEntry(parentFd, name);
    enter = info && S_ISDIR(info->mode) && !platform::fsutil::isMountRoot(*info, dev_);
    if (!enter)
        child.reset();
    return child;
}

void Folder::read() {
    listing.emplace(fd->get());
    for (size_t i = 0; i < listing->entries().size(); ++i) {
        const unsigned char type = listing->entries()[i].type;
        if (type == DT_DIR || type == DT_UNKNOWN)
            subfolders.push_back(static_cast<uint32_t>(i));
    }
}

bool SlowReads::note(std::chrono::nanoseconds elapsed, size_t entries) {
    using namespace std::chrono_literals;
    // A large folder takes a while from the cache too.
    const bool slow = elapsed > 100us + entries * 500ns;
    last_ = (last_ << 1) | (slow ? 1 : 0);
    return static_cast<unsigned>(__builtin_popcountll(last_)) >= needed_;
}

ReadAhead::ReadAhead(unsigned readers, FolderOpener& opener)
    : opener_(opener), wanted_(readers), maxFolders_(roomForFolders()), anywhere_(maxFolders_ / 2) {
}

void ReadAhead::start() {
    const unsigned readers = std::exchange(wanted_, 0);
    readers_.reserve(readers);
    for (unsigned i = 0; i < readers; ++i) {
        try {
            readers_.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            break; // fewer readers, or none: the walk reads what they do not
        }
    }
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& reader : readers_)
        reader.join();
}

void ReadAhead::descend(FolderPtr folder) {
    const std::lock_guard lock(mutex_);
    const bool unread = folder->aheadBase + folder->ahead.size() < folder->subfolders.size();
    trail_.push_back(std::move(folder));
    if (unread)
        wakeReader();
}

void ReadAhead::ascend() {
    const std::lock_guard lock(mutex_);
    Folder& done = *trail_.back();
    // Subfolders the walk passed over (deleted meanwhile, or it lost its way back).
    for (const FolderPtr& kid : done.ahead)
        release(*kid, true);
    done.ahead.clear();
    trail_.pop_back();
    roomMade();
}

FolderPtr ReadAhead::take(size_t index) {
    std::unique_lock lock(mutex_);
    Folder& top = *trail_.back();
    while (top.aheadBase < index) {
        if (!top.ahead.empty()) {
            release(*top.ahead.front(), true);
            top.ahead.pop_front();
        }
        ++top.aheadBase;
    }
    FolderPtr taken;
    if (!top.ahead.empty()) {
        taken = std::move(top.ahead.front());
        top.ahead.pop_front();
        if (taken->state == Folder::State::Reading) {
            walkWaiting_ = true;
            ready_.wait(lock, [&] { return taken->state != Folder::State::Reading; });
            walkWaiting_ = false;
        }
        // Its own subfolders read ahead stay counted until the walk takes them.
        release(*taken, false);
    }
    ++top.aheadBase;
    roomMade();
    return taken;
}

void ReadAhead::setDescriptor(Folder& folder, std::shared_ptr<UniqueFd> fd) {
    const std::lock_guard lock(mutex_);
    folder.fd = std::move(fd);
    wakeReader();
}

void ReadAhead::release(Folder& folder, bool withSubfolders) {
    if (folder.counted) {
        folder.counted = false;
        --aheadFolders_;
        aheadEntries_ -= folder.entryCount;
    }
    if (withSubfolders) {
        for (const FolderPtr& kid : folder.ahead)
            release(*kid, true);
        folder.ahead.clear();
    }
}

// Wakes a reader when there may be something for it to read.
void ReadAhead::wakeReader() {
    if (idle_ > 0 && aheadFolders_ < maxFolders_ && aheadEntries_ < MaxEntries)
        work_.notify_one();
}

// The readers wait until the walk has taken half of what they read ahead, then read on
// together, rather than one wake-up for every folder the walk takes.
void ReadAhead::roomMade() {
    if (aheadFolders_ <= anywhere_ / 2) {
        wakeReader();
        return;
    }
    const Folder& top = *trail_.back();
    if (top.aheadBase + top.ahead.size() < top.subfolders.size())
        wakeReader();
}

// The first subfolder in the walk's order that is neither read nor being read: below the
// deepest folder of the trail first, then below each one further up.
bool ReadAhead::nextWork(FolderPtr& parent, size_t& index) {
    if (aheadFolders_ >= maxFolders_ || aheadEntries_ >= MaxEntries)
        return false;
    size_t looked = 0;
    for (auto step = trail_.rbegin(); step != trail_.rend(); ++step) {
        // A far folder the walk closed is read again only once it comes back to it.
        if (!(*step)->fd)
            return false;
        if (findIn(*step, parent, index, looked))
            return step == trail_.rbegin() || aheadFolders_ < anywhere_;
        if (looked > kMaxLook)
            return false;
    }
    return false;
}

bool ReadAhead::findIn(const FolderPtr& folder, FolderPtr& parent, size_t& index, size_t& looked) {
    for (size_t i = folder->aheadBase; i < folder->subfolders.size(); ++i) {
        if (++looked > kMaxLook)
            return false;
        const size_t slot = i - folder->aheadBase;
        if (slot >= folder->ahead.size()) {
            parent = folder;
            index = i;
            return true;
        }
        const FolderPtr& kid = folder->ahead[slot];
        if (kid->state == Folder::State::Ready && findIn(kid, parent, index, looked))
            return true;
    }
    return false;
}

void ReadAhead::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        FolderPtr parent;
        size_t index = 0;
        while (!stopping_ && !nextWork(parent, index)) {
            ++idle_;
            work_.wait(lock);
            --idle_;
        }
        if (stopping_)
            return;
        auto folder = std::make_shared<Folder>();
        folder->state = Folder::State::Reading;
        folder->counted = true;
        ++aheadFolders_;
        parent->ahead.push_back(folder);
        const std::shared_ptr<UniqueFd> parentFd = parent->fd;
        const std::string_view name = parent->subfolderName(index);
        FolderPtr more;
        size_t moreIndex = 0;
        if (idle_ > 0 && nextWork(more, moreIndex))
            work_.notify_one();
        lock.unlock();

        bool read = false;
        try {
            bool enter = false;
            UniqueFd fd = opener_.open(parentFd->get(), name.data(), enter);
            const auto info = fd ? platform::fsutil::statFd(fd.get()) : std::nullopt;
            if (info) {
                folder->id = info->id;
                folder->fd = std::make_shared<UniqueFd>(std::move(fd));
                folder->read();
                read = true;
            }
        } catch (...) {
            // Out of memory: the walk reads this folder itself and meets the failure there.
            folder->listing.reset();
            folder->fd.reset();
        }

        lock.lock();
        folder->state = read ? Folder::State::Ready : Folder::State::Failed;
        if (read) {
            folder->entryCount = folder->listing->entries().size();
            if (folder->counted)
                aheadEntries_ += folder->entryCount;
        }
        if (walkWaiting_)
            ready_.notify_one();
        if (read && !folder->subfolders.empty())
            wakeReader();
    }
}

} // namespace scan
