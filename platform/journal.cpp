// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/journal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Lines wait in memory until the folder ends, but a folder with a huge number of files must not
// hold them all.
constexpr size_t kMaxPending = 1u << 20;

std::string errorText(int error) {
    return std::strerror(error);
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
        return user->pw_dir;
    return {};
}

// Creates the missing folders of an absolute path, readable by their owner only.
int makeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

std::string timeField(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QString text = time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
                         QLatin1Char(offset < 0 ? '-' : '+') +
                         QStringLiteral("%1:%2")
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text.toStdString();
}

} // namespace

std::string_view journalJobName(JournalJob job) {
    switch (job) {
    case JournalJob::CleanInteractive:
        return "clean-interactive";
    case JournalJob::CleanBatch:
        return "clean-batch";
    case JournalJob::PurgeInteractive:
        return "purge-interactive";
    case JournalJob::PurgeBatch:
        return "purge-batch";
    }
    return "unknown";
}

std::string_view journalOutcomeName(JournalOutcome outcome) {
    switch (outcome) {
    case JournalOutcome::Deleted:
        return "deleted";
    case JournalOutcome::InUse:
        return "in-use";
    case JournalOutcome::OtherUser:
        return "other-user";
    case JournalOutcome::SpecialFile:
        return "special-file";
    case JournalOutcome::Changed:
        return "changed";
    case JournalOutcome::NoPermission:
        return "no-permission";
    case JournalOutcome::Gone:
        return "gone";
    case JournalOutcome::Declined:
        return "declined";
    case JournalOutcome::Failed:
        return "failed";
    }
    return "failed";
}

std::string journalPathField(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string field;
    field.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%') {
            field += '%';
            field += kHex[byte >> 4];
            field += kHex[byte & 0xf];
        } else {
            field += c;
        }
    }
    return field;
}

std::string Journal::defaultFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/ziruda";
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/state/ziruda";
}

Journal::Journal(std::string folder, Clock clock, LineSink errors)
    : folder_(std::move(folder)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      errors_(errors ? std::move(errors) : standardError()) {}

Journal::~Journal() {
    flush();
}

void Journal::record(JournalJob job, JournalOutcome outcome, uint64_t size,
                     std::string_view windowsPath, std::string_view realPath) noexcept {
    const std::lock_guard lock(mutex_);
    if (off_)
        return;
    try {
        pending_ += timeField(clock_());
        pending_ += '\t';
        pending_ += journalJobName(job);
        pending_ += '\t';
        pending_ += journalOutcomeName(outcome);
        pending_ += '\t';
        pending_ += std::to_string(size);
        pending_ += '\t';
        pending_ += journalPathField(windowsPath);
        pending_ += '\t';
        pending_ += journalPathField(realPath);
        pending_ += '\n';
        if (pending_.size() >= kMaxPending)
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

void Journal::writeOut() {
    if (off_ || pending_.empty())
        return;
    if (!openFile())
        return;
    rotateIfFull();
    if (!file_ && !openFile())
        return;
    const char* next = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
        const ssize_t written = ::write(file_.get(), next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            turnOff("cannot write " + filePath() + ": " + errorText(written < 0 ? errno : EIO));
            return;
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    pending_.clear();
}

bool Journal::openFile() {
    const std::string path = filePath();
    if (file_) {
        // Another run of the program may have rotated the file under this one: follow it to the
        // new file rather than writing into the rotated one.
        struct stat open {};
        struct stat named {};
        if (::fstat(file_.get(), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
            open.st_dev == named.st_dev && open.st_ino == named.st_ino)
            return true;
        file_.reset();
    }
    if (folder_.empty() || folder_[0] != '/') {
        turnOff("no folder for it: neither XDG_STATE_HOME nor HOME names one");
        return false;
    }
    if (const int error = makeFolders(folder_)) {
        turnOff("cannot create " + folder_ + ": " + errorText(error));
        return false;
    }
    file_.reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
    if (!file_) {
        turnOff("cannot open " + path + ": " + errorText(errno));
        return false;
    }
    return true;
}

void Journal::rotateIfFull() {
    struct stat info {};
    if (::fstat(file_.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) <= RotateAfterBytes)
        return;
    // Should the rename fail, the lines still go into the full file: a record that is too long
    // is better than a missing one.
    if (::rename(filePath().c_str(), rotatedPath().c_str()) == 0)
        file_.reset();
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
