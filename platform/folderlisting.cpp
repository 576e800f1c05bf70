#include "platform/folderlisting.h"

#include "platform/fsutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <optional>

namespace platform {

struct FolderListing::State {
    fsutil::UniqueFd fd;
    // The folder's own device, looked up only when the kernel cannot say whether a subfolder is
    // a mount root: one lookup less per folder on every recent kernel.
    std::optional<dev_t> device;
};

FolderListing::FolderListing(const DriveMap& drives, std::string_view folder) {
    const auto path = fsutil::splitDrivePath(drives, folder);
    if (!path)
        return;
    fsutil::UniqueFd fd = fsutil::openDriveFolder(*path->drive, path->relative, O_RDONLY);
    if (!fd)
        return;
    // Read straight from the descriptor, which then serves the lookups by name (they do not
    // depend on the read position): no duplicate and no directory stream per folder.
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t size = ::getdents64(fd.get(), buffer, sizeof buffer);
        if (size <= 0)
            break; // the end, or an error, after which readdir would also stop
        for (ssize_t pos = 0; pos < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + pos);
            pos += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (!fsutil::isListedName(name))
                continue;
            entries_.push_back({std::string(name), entry->d_type, false});
        }
    }
    state_ = std::make_unique<State>();
    state_->fd = std::move(fd);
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
        if (!info || !S_ISDIR(info->mode))
            continue;
        if (!info->mountRootKnown && !state_->device) {
            const auto self = fsutil::statFd(state_->fd.get());
            if (!self)
                continue; // cannot tell whether it leaves the file system: not entered
            state_->device = self->id.dev;
        }
        if (fsutil::isMountRoot(*info, state_->device.value_or(0)))
            continue;
        folders.push_back(entry.name);
    }
    state_.reset();
    return folders;
}

} // namespace platform
