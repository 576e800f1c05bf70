// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/folderpath.h"

#include "platform/fsutil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr int kMaxLinks = 40;

std::deque<std::string> split(std::string_view path) {
    std::deque<std::string> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > pos)
            parts.emplace_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// The folders walked so far, each held open, so that ".." goes back to the very folder that
// was passed rather than to whatever its path names now.
class Walk {
public:
    bool start() {
        root_.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        return static_cast<bool>(root_);
    }
    void toRoot() { steps_.clear(); }
    void up() {
        if (!steps_.empty())
            steps_.pop_back();
    }
    void down(UniqueFd fd, std::string name) { steps_.push_back({std::move(fd), std::move(name)}); }
    int current() const { return steps_.empty() ? root_.get() : steps_.back().fd.get(); }
    std::string path() const {
        std::string out;
        for (const auto& step : steps_)
            out += "/" + step.name;
        return out.empty() ? "/" : out;
    }
    std::string pathWith(const std::string& name) const {
        const std::string here = path();
        return here == "/" ? "/" + name : here + "/" + name;
    }

private:
    struct Step {
        UniqueFd fd;
        std::string name;
    };
    UniqueFd root_;
    std::vector<Step> steps_;
};

bool trustedOwner(uid_t uid) {
    return uid == 0 || uid == ::geteuid();
}

// The target of the link `fd` refers to (opened with O_PATH|O_NOFOLLOW): read through that
// descriptor, so it is the target of the link whose owner was checked, not of one put in its
// place since.
bool readLink(int fd, size_t size, std::string& target) {
    // Some file systems report no size for their links.
    target.assign((size ? size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlinkat(fd, "", target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size())
        return false;
    target.resize(static_cast<size_t>(n));
    return true;
}

ResolvedFolder stopped(FolderResolveStatus status, std::string where, int error = 0) {
    ResolvedFolder out;
    out.status = status;
    out.where = std::move(where);
    out.error = error;
    return out;
}

} // namespace

ResolvedFolder resolveFolder(std::string_view path, const FolderResolveOptions& options) {
    if (path.empty() || path.front() != '/')
        return stopped(FolderResolveStatus::Missing, std::string(path));
    Walk walk;
    if (!walk.start())
        return stopped(FolderResolveStatus::Failed, "/", errno);
    std::deque<std::string> pending = split(path);
    int links = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            walk.up();
            continue;
        }
        UniqueFd fd(::openat(walk.current(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) {
            const int error = errno;
            const auto status = error == ENOENT || error == ENOTDIR ? FolderResolveStatus::Missing
                                                                    : FolderResolveStatus::Failed;
            return stopped(status, walk.pathWith(part), error);
        }
        const auto info = fsutil::statFd(fd.get());
        if (!info)
            return stopped(FolderResolveStatus::Failed, walk.pathWith(part), errno);
        if (S_ISLNK(info->mode)) {
            if (!trustedOwner(info->uid) || ++links > kMaxLinks ||
                (pending.empty() && !options.followFinalLink))
                return stopped(FolderResolveStatus::Refused, walk.pathWith(part));
            std::string target;
            if (!readLink(fd.get(), info->size, target))
                return stopped(FolderResolveStatus::Refused, walk.pathWith(part));
            if (target.front() == '/')
                walk.toRoot();
            std::deque<std::string> expanded = split(target);
            pending.insert(pending.begin(), expanded.begin(), expanded.end());
            continue;
        }
        if (!S_ISDIR(info->mode))
            return stopped(FolderResolveStatus::Missing, walk.pathWith(part), ENOTDIR);
        walk.down(std::move(fd), std::move(part));
    }

    ResolvedFolder out;
    out.posix = walk.path();
    // "." of the folder reached: the same folder, now open the way the caller needs it.
    out.fd.reset(
        ::openat(walk.current(), ".", options.openFlags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.fd) {
        out.status = FolderResolveStatus::Failed;
        out.error = errno;
        out.where = out.posix;
        return out;
    }
    const auto info = fsutil::statFd(out.fd.get());
    if (!info || !S_ISDIR(info->mode)) {
        out.status = FolderResolveStatus::Failed;
        out.error = info ? ENOTDIR : errno;
        out.fd.reset();
        return out;
    }
    out.id = info->id;
    out.status = FolderResolveStatus::Resolved;
    return out;
}

std::string canonicalPath(const std::string& path) {
    const MallocString real(::realpath(path.c_str(), nullptr));
    return real ? std::string(real.get()) : std::string();
}

} // namespace platform
