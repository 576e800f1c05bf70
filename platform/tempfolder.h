// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The temporary folder: $TMPDIR when it names an absolute existing folder, else /tmp. It is
// resolved without following a symbolic link that someone else controls: a link in the path
// is followed only when it belongs to root or to this user, and never when it is the folder's
// own name. A TMPDIR that cannot be resolved that way names no temporary folder at all (the
// purge then refuses), rather than falling back to /tmp.

#include "platform/drives.h"
#include "platform/entryid.h"
#include "platform/fsutil.h"

#include <optional>
#include <string>

namespace platform {

struct TempFolder {
    std::string posix;   // canonical: no link, no "." or ".." in it
    fsutil::UniqueFd fd; // the folder, open for reading
    EntryId id;
};

// Resolves and opens the temporary folder once; everything that works in it uses `fd`.
std::optional<TempFolder> openTempFolder();

// GetTempPath: the temporary folder in Windows form with a trailing backslash, or, when no
// drive covers it, as the user knows it: its POSIX path with a trailing slash. Empty when it
// cannot be resolved safely or needs more than 254 characters (a 255-character buffer with its
// terminator).
std::string tempPath(const DriveMap& drives);

// The same for a folder already opened.
std::string tempPath(const DriveMap& drives, const TempFolder& folder);

} // namespace platform
