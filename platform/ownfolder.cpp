// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/ownfolder.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// As many links as the kernel follows in one lookup.
constexpr int MaxLinks = 40;

std::deque<std::string> components(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

bool trustedOwner(uid_t owner) {
    return owner == 0 || owner == ::geteuid();
}

std::string readLink(int linkFd) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t size = ::readlinkat(linkFd, "", buffer.data(), buffer.size());
        if (size < 0)
            return {};
        if (static_cast<size_t>(size) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(size));
        buffer.resize(buffer.size() * 2);
    }
}

struct Walk {
    UniqueFd fd;                  // the deepest existing folder reached (O_PATH)
    std::string where;            // its path, links resolved
    std::deque<std::string> left; // what is missing below it
    std::string error;            // set when the walk was refused
};

// Walks the existing part of an absolute path from "/", one component at a time, following a
// link only when root or the effective user owns it.
Walk walkExisting(const std::string& path) {
    Walk walk;
    walk.fd = UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    walk.left = components(path);
    std::string& where = walk.where;
    int links = 0;
    while (walk.fd && !walk.left.empty()) {
        const std::string name = walk.left.front();
        UniqueFd next(::openat(walk.fd.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            if (errno != ENOENT)
                walk.error = where + "/" + name + ": " + std::strerror(errno);
            return walk;
        }
        struct stat info {};
        if (::fstat(next.get(), &info) != 0) {
            walk.error = where + "/" + name + ": " + std::strerror(errno);
            return walk;
        }
        walk.left.pop_front();
        if (S_ISDIR(info.st_mode)) {
            walk.fd = std::move(next);
            if (name == "..")
                where.erase(where.rfind('/') == std::string::npos ? 0 : where.rfind('/'));
            else
                where += "/" + name;
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            walk.error = where + "/" + name + " is not a folder";
            return walk;
        }
        if (!trustedOwner(info.st_uid)) {
            walk.error = where + "/" + name + " is a symbolic link of another user (uid " +
                         std::to_string(info.st_uid) + ")";
            return walk;
        }
        const std::string target = readLink(next.get());
        if (target.empty() || ++links > MaxLinks) {
            walk.error = where + "/" + name + ": " + std::strerror(target.empty() ? errno : ELOOP);
            return walk;
        }
        std::deque<std::string> rest = components(target);
        rest.insert(rest.end(), walk.left.begin(), walk.left.end());
        walk.left = std::move(rest);
        if (target[0] == '/') {
            walk.fd = UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            where.clear();
        }
    }
    if (!walk.fd)
        walk.error = std::string("/: ") + std::strerror(errno);
    return walk;
}

} // namespace

OwnFolder openOwnFolder(const std::string& path, bool create) {
    OwnFolder result;
    const auto refuse = [&](const std::string& why, int code = EACCES) {
        result.error = "cannot use " + path + ": " + why;
        result.errorCode = code;
        return std::move(result);
    };
    if (path.empty() || path[0] != '/')
        return refuse("not an absolute path", EINVAL);
    Walk walk = walkExisting(path);
    if (!walk.error.empty())
        return refuse(walk.error);
    if (!walk.left.empty() && !create)
        return refuse(std::strerror(ENOENT), ENOENT);
    UniqueFd folder = std::move(walk.fd);
    std::string where = std::move(walk.where);
    for (const std::string& name : walk.left) {
        // ".." below a folder that did not exist names nothing that can be made.
        if (name == "..")
            return refuse(std::strerror(ENOENT), ENOENT);
        if (::mkdirat(folder.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
            return refuse(std::string("cannot make ") + name + ": " + std::strerror(errno), errno);
        // Made by this process, or planted in the meantime: opened only if it is a folder.
        UniqueFd next(
            ::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next)
            return refuse(name + (errno == ELOOP || errno == ENOTDIR
                                      ? std::string(" was replaced by something not a folder")
                                      : ": " + std::string(std::strerror(errno))));
        folder = std::move(next);
        where += "/" + name;
    }
    result.fd = UniqueFd(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!result.fd)
        return refuse(std::strerror(errno), errno);
    struct stat info {};
    if (::fstat(result.fd.get(), &info) != 0)
        return refuse(std::strerror(errno), errno);
    if (info.st_uid != ::geteuid()) {
        result.fd.reset();
        return refuse("the folder belongs to another user (uid " + std::to_string(info.st_uid) +
                      ")");
    }
    result.path = where.empty() ? "/" : where;
    return result;
}

std::string ownFileProblem(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return "cannot use " + path + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "cannot use " + path + ": not a regular file";
    if (info.st_uid != ::geteuid())
        return "cannot use " + path + ": the file belongs to another user (uid " +
               std::to_string(info.st_uid) + ")";
    if (info.st_nlink != 1)
        return "cannot use " + path + ": the file has another name (a hard link)";
    return {};
}

} // namespace platform
