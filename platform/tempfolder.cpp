// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/tempfolder.h"

#include "platform/casefold.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr size_t kMaxPathChars = 254;
constexpr int kMaxLinks = 40; // as the kernel allows in one lookup

enum class Resolution { Resolved, Missing, Refused };

std::deque<std::string> split(const std::string& path) {
    std::deque<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        if (end > pos)
            parts.emplace_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::string join(const std::vector<std::string>& parts) {
    std::string path;
    for (const auto& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

// Resolves an absolute path one component at a time, following only links that root or this
// user own, and none as the last component.
Resolution resolveTrusted(const std::string& path, std::string& resolved) {
    std::deque<std::string> pending = split(path);
    std::vector<std::string> done;
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            if (!done.empty())
                done.pop_back();
            continue;
        }
        const std::string here = join(done);
        const std::string next = here == "/" ? "/" + part : here + "/" + part;
        struct stat st;
        if (::lstat(next.c_str(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR ? Resolution::Missing : Resolution::Refused;
        if (S_ISLNK(st.st_mode)) {
            if (pending.empty() || (st.st_uid != 0 && st.st_uid != ::geteuid()) ||
                ++links > kMaxLinks)
                return Resolution::Refused;
            std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
            const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
            if (n <= 0 || static_cast<size_t>(n) >= target.size())
                return Resolution::Refused;
            target.resize(static_cast<size_t>(n));
            if (target.front() == '/')
                done.clear();
            std::deque<std::string> expanded = split(target);
            pending.insert(pending.begin(), expanded.begin(), expanded.end());
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return Resolution::Missing;
        done.push_back(part);
    }
    resolved = join(done);
    return Resolution::Resolved;
}

std::optional<TempFolder> openResolved(const std::string& posix) {
    TempFolder folder;
    folder.posix = posix;
    // Opened without following any link: the path was just found to hold none.
    folder.fd = fsutil::openAbsoluteNoLinks(posix, O_RDONLY);
    if (!folder.fd)
        return std::nullopt;
    const auto info = fsutil::statFd(folder.fd.get());
    if (!info || !S_ISDIR(info->mode))
        return std::nullopt;
    folder.id = info->id;
    return folder;
}

} // namespace

std::optional<TempFolder> openTempFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && tmpdir[0] == '/') {
        std::string resolved;
        switch (resolveTrusted(tmpdir, resolved)) {
        case Resolution::Resolved:
            return openResolved(resolved);
        case Resolution::Refused:
            return std::nullopt;
        case Resolution::Missing:
            break; // not a folder: the usual place, as the variable were unset
        }
    }
    std::string resolved;
    if (resolveTrusted("/tmp", resolved) != Resolution::Resolved)
        return std::nullopt;
    return openResolved(resolved);
}

std::string tempPath(const DriveMap& drives, const TempFolder& folder) {
    const std::optional<std::string> windows = drives.toWindows(folder.posix);
    if (!windows)
        return {};
    std::string path = *windows;
    if (path.back() != '\\')
        path.push_back('\\');
    return codePointCount(path) > kMaxPathChars ? std::string() : path;
}

std::string tempPath(const DriveMap& drives) {
    const auto folder = openTempFolder();
    return folder ? tempPath(drives, *folder) : std::string();
}

} // namespace platform
