// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/ownfolder.h"

#include "platform/folderpath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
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

struct Walk {
    UniqueFd fd;                   // the deepest existing folder on the path
    std::string where;             // its path, links resolved
    std::vector<std::string> left; // what is missing below it
    std::string error;             // set when the walk was refused
};

// Finds the deepest folder of an absolute path that exists, as every configured folder is
// found (a link on the way is followed only when root or the effective user owns it).
Walk walkExisting(const std::string& path) {
    Walk walk;
    const std::vector<std::string> parts = components(path);
    for (size_t keep = parts.size();; --keep) {
        std::string prefix;
        for (size_t i = 0; i < keep; ++i)
            prefix += "/" + parts[i];
        ResolvedFolder found = resolveFolder(prefix.empty() ? "/" : prefix, {true, O_PATH});
        if (found) {
            walk.fd = std::move(found.fd);
            walk.where = found.posix == "/" ? "" : found.posix;
            walk.left.assign(parts.begin() + static_cast<std::ptrdiff_t>(keep), parts.end());
            return walk;
        }
        if (found.status == FolderResolveStatus::Refused) {
            walk.error =
                found.where + " is a symbolic link of another user, or one of too many links";
            return walk;
        }
        if (found.status != FolderResolveStatus::Missing || keep == 0) {
            walk.error = found.where + ": " + std::strerror(found.error ? found.error : ENOENT);
            return walk;
        }
    }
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
        // Made here, or planted in the meantime: opened only if it is a folder, never a link.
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
