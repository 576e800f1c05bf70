// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/dirsearch.h"

#include "platform/fsutil.h"

#include <dirent.h>
#include <fcntl.h>

namespace platform {

namespace {

// The attributes that make the search skip an entry when the caller's mask lacks them.
constexpr uint32_t kFilteredAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                         FILE_ATTRIBUTE_VOLUME_LABEL | FILE_ATTRIBUTE_DIRECTORY;

} // namespace

struct DirectorySearch::State {
    fsutil::DirPtr dir;
    std::string namePattern;
    uint32_t mask = 0;
    SearchLimit limit = SearchLimit::None;
    fsutil::EntryInfo folder;
    int dotsLeft = 0; // "." and ".." still to come (none at a drive root)

    bool accepts(uint32_t attributes) const {
        return (attributes & kFilteredAttributes & ~mask) == 0;
    }
    bool nextDot(FindData& out);
    bool nextEntry(FindData& out);
};

bool DirectorySearch::State::nextDot(FindData& out) {
    while (dotsLeft > 0) {
        const char* name = dotsLeft == 2 ? "." : "..";
        --dotsLeft;
        if (!wildcardMatch(namePattern, name) || !accepts(FILE_ATTRIBUTE_DIRECTORY))
            continue;
        out.name = name;
        out.attributes = FILE_ATTRIBUTE_DIRECTORY;
        out.size = 0;
        if (dotsLeft == 1) {
            out.id = folder.id;
        } else {
            const auto parent = fsutil::statEntry(::dirfd(dir.get()), "..");
            out.id = parent ? parent->id : EntryId{};
        }
        return true;
    }
    return false;
}

bool DirectorySearch::State::nextEntry(FindData& out) {
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (!fsutil::isListedName(name))
            continue;
        if (!wildcardMatch(namePattern, name))
            continue;
        if (limit == SearchLimit::Directories && entry->d_type != DT_DIR &&
            entry->d_type != DT_UNKNOWN)
            continue;
        const auto info = fsutil::statEntry(fd, entry->d_name);
        if (!info)
            continue; // gone meanwhile, or not ours to look at
        if (S_ISDIR(info->mode) && fsutil::isMountRoot(*info, folder.id.dev))
            continue; // another file system: the walk never leaves its drive's
        const uint32_t attributes = fsutil::attributesOf(name, info->mode);
        if (!accepts(attributes))
            continue;
        out.name.assign(name);
        out.attributes = attributes;
        out.size = S_ISDIR(info->mode) ? 0 : info->size;
        out.id = info->id;
        return true;
    }
    return false;
}

DirectorySearch::DirectorySearch(const DriveMap& drives, std::string_view pattern,
                                 uint32_t attributeMask, SearchLimit limit) {
    const size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string_view::npos)
        return;
    const auto path = fsutil::splitDrivePath(drives, pattern.substr(0, cut + 1));
    if (!path)
        return;
    fsutil::UniqueFd fd = fsutil::openDriveFolder(*path->drive, path->relative, O_RDONLY);
    if (!fd)
        return;
    const auto folder = fsutil::statFd(fd.get());
    if (!folder)
        return;
    auto state = std::make_unique<State>();
    state->dir.reset(::fdopendir(fd.get()));
    if (!state->dir)
        return;
    fd.release();
    state->namePattern.assign(pattern.substr(cut + 1));
    state->mask = attributeMask;
    state->limit = limit;
    state->folder = *folder;
    state->dotsLeft = path->relative.empty() ? 0 : 2;
    state_ = std::move(state);
}

DirectorySearch::~DirectorySearch() = default;
DirectorySearch::DirectorySearch(DirectorySearch&&) noexcept = default;
DirectorySearch& DirectorySearch::operator=(DirectorySearch&&) noexcept = default;

bool DirectorySearch::next(FindData& out) {
    if (!state_)
        return false;
    if (state_->nextDot(out) || state_->nextEntry(out))
        return true;
    state_.reset(); // closed after the last entry, as the program expects
    return false;
}

} // namespace platform
