// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The registry status that stands for a failed system call of the stores behind the registry
// (the hive file, the autostart folder).

#include "platform/registry.h"

namespace platform {

// EACCES, EPERM, EROFS: ERROR_ACCESS_DENIED; ENOENT, ENOTDIR: ERROR_FILE_NOT_FOUND;
// ENAMETOOLONG: ERROR_INVALID_PARAMETER; 0: ERROR_SUCCESS; anything else (a full disk, an I/O
// error): ERROR_CANTWRITE.
RegStatus statusOfErrno(int error);

} // namespace platform
