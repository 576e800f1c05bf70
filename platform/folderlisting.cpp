#include "platform/folderlisting.h"

#include "platform/fsutil.h"

#include <dirent.h>
#include <fcntl.h>

namespace platform {

struct FolderListing::State {
    fsutil::UniqueFd fd;
    dev_t device = 0;
};

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

FolderListing::FolderListing(const DriveMap& drives, std::string_view folder) {
    const auto path = fsutil::splitDrivePath(drives, folder);
    if (!path)
        return;
    fsutil::UniqueFd fd = fsutil::openDriveFolder(*path->drive, path->relative, O_RDONLY);
    if (!fd)
        return;
    const auto self = fsutil::statFd(fd.get());
    // The listing reads through a duplicate so that the descriptor stays for the lookups.
    const int readFd = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
    if (!self || readFd < 0)
        return;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(readFd));
    if (!dir) {
        ::close(readFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (!fsutil::isListedName(name))
            continue;
        entries_.push_back({std::string(name), entry->d_type, false});
    }
    state_ = std::make_unique<State>();
    state_->fd = std::move(fd);
    state_->device = self->id.dev;
}

FolderListing::~FolderListing() = default;

std::optional<FindData> FolderListing::fileData(const Entry& entry) const {
    if (!state_ || entry.removed || entry.type == DT_DIR)
        return std::nullopt;
    const auto info = fsutil::statEntry(state_->fd.get(), entry.name.c_str());
    if (!info || S_ISDIR(info->mode))
        return std::nullopt;
    FindData data;
    data.name = entry.name;
    data.attributes = fsutil::attributesOf(entry.name, info->mode);
    data.size = info->size;
    data.id = info->id;
    return data;
}

std::vector<std::string> FolderListing::takeSubfolders() {
    std::vector<std::string> folders;
    if (!state_)
        return folders;
    for (const Entry& entry : entries_) {
        if (entry.type != DT_DIR && entry.type != DT_UNKNOWN)
            continue;
        const auto info = fsutil::statEntry(state_->fd.get(), entry.name.c_str());
        if (!info || !S_ISDIR(info->mode) || fsutil::isMountRoot(*info, state_->device))
            continue;
        folders.push_back(entry.name);
    }
    state_.reset();
    return folders;
}

} // namespace platform
