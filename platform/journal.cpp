// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/journal.h"

#include "platform/journalfile.h"
#include "platform/ownfolder.h"
#include "platform/userhome.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Lines wait in memory until the next deletion or the end of the folder, but a folder with a
// huge number of kept files must not hold them all.
constexpr size_t kMaxPending = 1u << 20;

std::string errorText(int error) {
    return std::strerror(error);
}

// A file size limit would end the process at the journal's first write past it, in the middle
// of a pass. Ignored, the write fails with EFBIG, which only turns the journal off. A handler
// someone else installed is left alone.
void surviveFileSizeLimit() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        !(current.sa_flags & SA_SIGINFO))
        ::signal(SIGXFSZ, SIG_IGN);
}

// Whether `file` is still what the folder calls `name`.
bool stillNamed(int folderFd, const char* name, int file) {
    struct stat open {};
    struct stat named {};
    return ::fstat(file, &open) == 0 &&
           ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

std::string Journal::defaultFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/ziruda";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/state/ziruda";
}

Journal::Journal(std::string folder, Clock clock, LineSink errors)
    : folder_(std::move(folder)), clock_(std::move(clock)),
      errors_(errors ? std::move(errors) : standardError()) {
    if (!clock_)
        clock_ = [local = std::make_shared<LocalClock>()] { return local->now(); };
}

Journal::~Journal() {
    flush();
}

void Journal::record(JournalJob job, JournalOutcome outcome, uint64_t size,
                     std::string_view windowsPath, std::string_view realPath) noexcept {
    const std::lock_guard lock(mutex_);
    if (off_)
        return;
    try {
        note(job, outcome, size, windowsPath, realPath);
        if (pending_.size() >= kMaxPending)
            writeOut();
    } catch (const std::exception& error) {
        turnOff(error.what());
    }
}

void Journal::recordDeleting(JournalJob job, uint64_t size, std::string_view windowsPath,
                             std::string_view realPath) noexcept {
    const std::lock_guard lock(mutex_);
    if (off_)
        return;
    try {
        note(job, JournalOutcome::Deleting, size, windowsPath, realPath);
        writeOut();
    } catch (const std::exception& error) {
        turnOff(error.what());
    }
}

void Journal::flush() noexcept {
    const std::lock_guard lock(mutex_);
    try {
        writeOut();
    } catch (const std::exception& error) {
        turnOff(error.what());
    }
}

bool Journal::enabled() const {
    const std::lock_guard lock(mutex_);
    return !off_;
}

void Journal::note(JournalJob job, JournalOutcome outcome, uint64_t size,
                   std::string_view windowsPath, std::string_view realPath) {
    pending_ += journalLine(clock_(), job, outcome, size, windowsPath, realPath);
}

void Journal::writeOut() {
    if (off_ || pending_.empty())
        return;
    if (!file_ && !openFile())
        return;
    if (const int error = appendWholeLines(file_.get(), pending_)) {
        turnOff("cannot write " + filePath() + ": " + errorText(error));
        return;
    }
    pending_.clear();
}

bool Journal::openFile() {
    if (folder_.empty() || folder_[0] != '/') {
        turnOff("no folder for it: neither XDG_STATE_HOME nor HOME names one");
        return false;
    }
    surviveFileSizeLimit();
    const OwnFolder folder = openOwnFolder(folder_, true);
    if (!folder) {
        turnOff(folder.error);
        return false;
    }
    return openCurrent(folder.fd.get());
}

// Opens journal.tsv for this run. With no other run writing it (an exclusive lock is free), a
// torn last line is cut off and a full file rotated; then the run holds a shared lock until it
// ends, so no other run rotates the file under it.
bool Journal::openCurrent(int folderFd) {
    const std::string path = filePath();
    for (int attempt = 0; attempt < 4; ++attempt) {
        UniqueFd file(::openat(folderFd, FileName,
                               O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file) {
            turnOff("cannot open " + path + ": " +
                    (errno == ELOOP ? std::string("it is a symbolic link") : errorText(errno)));
            return false;
        }
        if (const std::string problem = ownFileProblem(file.get(), path); !problem.empty()) {
            turnOff(problem);
            return false;
        }
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            if (const int error = cutTornLastLine(file.get())) {
                turnOff("cannot repair the torn last line of " + path + ": " + errorText(error));
                return false;
            }
            struct stat info {};
            // Should the rename fail, the lines still go into the full file: a record that is
            // too long is better than a missing one.
            if (::fstat(file.get(), &info) == 0 &&
                static_cast<uint64_t>(info.st_size) > RotateAfterBytes &&
                ::renameat(folderFd, FileName, folderFd, RotatedName) == 0)
                continue;
        }
        int locked;
        while ((locked = ::flock(file.get(), LOCK_SH)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            turnOff("cannot lock " + path + ": " + errorText(errno));
            return false;
        }
        // Another run may have rotated it while this one waited for the lock.
        if (!stillNamed(folderFd, FileName, file.get()))
            continue;
        file_ = std::move(file);
        return true;
    }
    turnOff("cannot open " + path + ": another run keeps replacing it");
    return false;
}

void Journal::turnOff(const std::string& why) {
    off_ = true;
    pending_.clear();
    file_.reset();
    try {
        errors_("ziruda: the deletion journal is off for this run: " + why);
    } catch (...) {
        // Telling the user is all that is left to do; it must not end the pass either.
    }
}

} // namespace platform
