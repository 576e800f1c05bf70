// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// How every folder the user configures (a drive root, the temporary folder, the state and
// settings folders) is found: an absolute path is walked one component at a time from
// descriptors, never by handing the whole string to the kernel, so no component can be traded
// between a check and a use. A symbolic link on the way is followed only when root or the
// effective user owns it: someone else's link could point anywhere, and this program deletes.

#include "platform/entryid.h"
#include "platform/unique_handles.h"

#include <string>
#include <string_view>

namespace platform {

struct FolderResolveOptions {
    // Whether the last component may itself be a (trusted) link; when false such a path is
    // refused.
    bool followFinalLink = true;
    // How the folder is opened at the end (O_RDONLY to list it, O_PATH only to hold it).
    int openFlags = 0; // O_RDONLY
};

enum class FolderResolveStatus {
    Resolved,
    Missing, // a component does not exist, or the path ends in something other than a folder
    Refused, // a link not owned by root or this user, too many links, or a final link refused
    Failed,  // the system refused to open a component (errno in `error`)
};

struct ResolvedFolder {
    FolderResolveStatus status = FolderResolveStatus::Failed;
    UniqueFd fd;       // the folder itself, when resolved
    std::string posix; // canonical: absolute, no link, no "." or ".." in it
    EntryId id;        // taken from `fd`
    std::string where; // the path up to the component that stopped the walk, when not resolved
    int error = 0;

    explicit operator bool() const { return status == FolderResolveStatus::Resolved; }
};

// Resolves an absolute POSIX path (a relative one is Missing). At most 40 links are followed,
// as the kernel allows in one lookup.
ResolvedFolder resolveFolder(std::string_view path, const FolderResolveOptions& options = {});

// The path with every link resolved whoever owns it (realpath), for comparing paths only, never
// for opening what it names; empty when it does not exist.
std::string canonicalPath(const std::string& path);

} // namespace platform
