// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The folders this program keeps its own files in (the deletion journal's state folder and the
// settings folder), opened and, where missing, made from descriptors one component at a time.
// The existing part of the path is found as every configured folder is, by resolveFolder (a
// link on the way is followed only when root or the effective user owns it); each missing component
// is made with mkdirat in the folder before it and opened without following a link, so nothing
// planted meanwhile is used. The folder itself must belong to the effective user: root running with
// another user's HOME does not write into that user's folders.

#include "platform/unique_handles.h"

#include <string>

namespace platform {

struct OwnFolder {
    UniqueFd fd;       // the folder, opened O_RDONLY | O_DIRECTORY
    std::string path;  // where it was found: absolute, with the links on the way resolved
    std::string error; // why not, naming the path, when fd is not open
    int errorCode = 0; // and the errno value that fits it best (EACCES for a refusal)

    explicit operator bool() const { return static_cast<bool>(fd); }
};

// `path` must be absolute. Missing folders are made readable by their owner only (0700) when
// `create`; otherwise a missing folder is an error.
OwnFolder openOwnFolder(const std::string& path, bool create);

// Whether a file opened in an own folder is one this program may write: a regular file of the
// effective user with no other name (a hard link to someone else's file is refused); the error
// text otherwise, naming `path`.
std::string ownFileProblem(int fd, const std::string& path);

} // namespace platform
