// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tools/regfile.h"

#include "platform/unique_handles.h"
#include "tools/toolerror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace regtool {

namespace {

using platform::UniqueFd;

[[noreturn]] void failFile(const std::string& what, const std::string& path, int error) {
    throw ToolError(what + " " + path + ": " + std::strerror(error));
}

// Removes the temporary file unless it was renamed into place.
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

void writeAll(int fd, std::string_view content, const std::string& path) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            failFile("cannot write", path, errno);
        content.remove_prefix(static_cast<size_t>(written));
    }
}

// Opens a new, unique file next to `path`; the mode honours the umask like any new file.
int createTemporary(const std::string& path, std::string& tempPath) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        tempPath = path + suffix;
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Puts the finished file in place only if nothing is there yet. True on success; errno set
// otherwise. A file system without RENAME_NOREPLACE gets a hard link instead, with the same
// all-or-nothing effect (the temporary name is removed afterwards).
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

} // namespace

std::string readWholeFile(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        failFile("cannot read", path, errno);
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failFile("cannot read", path, errno);
        if (got == 0)
            return content;
        content.append(buffer, static_cast<size_t>(got));
    }
}

void writeFileAtomically(const std::string& path, std::string_view content, bool replace) {
    struct stat st;
    if (!replace && ::lstat(path.c_str(), &st) == 0)
        throw ToolError("file exists: " + path + " (use /y to replace it)");
    std::string tempPath;
    UniqueFd fd(createTemporary(path, tempPath));
    if (fd.get() < 0)
        failFile("cannot create", path, errno);
    TempFile temp(tempPath);
    writeAll(fd.get(), content, path);
    // Closed here, so that a late write error still surfaces.
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)
        failFile("cannot write", path, errno);
    if (replace ? ::rename(temp.path().c_str(), path.c_str()) == 0 : publishNew(temp, path)) {
        temp.keep();
        return;
    }
    if (errno == EEXIST)
        throw ToolError("file exists: " + path + " (use /y to replace it)");
    failFile("cannot write", path, errno);
}

} // namespace regtool
