// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/fdio.h"

#include "platform/unique_handles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

ssize_t readRetrying(int fd, void* buffer, size_t size) {
    ssize_t got;
    while ((got = ::read(fd, buffer, size)) < 0 && errno == EINTR) {
    }
    return got;
}

int readToEnd(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = readRetrying(fd, buffer, sizeof buffer);
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        out.append(buffer, static_cast<size_t>(got));
    }
}

int writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        content.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

namespace {

using Step = AtomicWriteError::Step;

// Removes the temporary file unless it was put in place.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    std::string path_;
};

// Opens a new, unique file next to `path`, with the mode any new file gets.
UniqueFd createTemporary(const std::string& path, std::string& tempPath) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        tempPath = path + suffix;
        UniqueFd fd(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd || errno != EEXIST)
            return fd;
    }
    return UniqueFd();
}

// Puts the finished file in place only if nothing is there yet; errno set when it fails. A file
// system without RENAME_NOREPLACE gets a hard link instead, with the same all-or-nothing effect.
bool publishNew(TempFile& temp, const std::string& path) {
    if (::renameat2(AT_FDCWD, temp.path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(temp.path().c_str(), path.c_str()) != 0)
        return false;
    ::unlink(temp.path().c_str());
    temp.keep();
    return true;
}

void flushFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const char* name = folder.empty() ? "." : folder.c_str();
    if (const UniqueFd dir(::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
}

} // namespace

std::optional<AtomicWriteError>
writeFileAtomically(const std::string& path, std::string_view content, const AtomicWrite& how) {
    std::string tempPath;
    UniqueFd fd = createTemporary(path, tempPath);
    if (!fd)
        return AtomicWriteError{Step::Create, errno};
    TempFile temp(tempPath);
    if (how.mode && ::fchmod(fd.get(), *how.mode) != 0)
        return AtomicWriteError{Step::Create, errno};
    if (const int error = writeAll(fd.get(), content); error != 0)
        return AtomicWriteError{Step::Write, error};
    // Closed here, so that a late write error still surfaces.
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)
        return AtomicWriteError{Step::Flush, errno};
    if (how.replace ? ::rename(temp.path().c_str(), path.c_str()) != 0 : !publishNew(temp, path))
        return AtomicWriteError{Step::Publish, errno};
    temp.keep();
    flushFolderOf(path);
    return std::nullopt;
}

} // namespace platform
