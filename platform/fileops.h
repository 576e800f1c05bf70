#pragma once
// Changing the file tree. Every operation takes a Windows-form path, resolves it through the
// drive map without following a symbolic link in any component, and answers false (never
// throws) when it cannot do what it was asked.

#include "platform/dirsearch.h"
#include "platform/drives.h"

#include <string>
#include <string_view>

namespace platform {

// SetFileAttributes(path, 0): gives the owner write permission back. Never through a link
// (on a link it does nothing and answers true). Only a file or folder of this user is changed;
// for anything else that is not writable yet it answers false.
bool clearAttributes(const DriveMap& drives, std::string_view path);

// DeleteFile: removes a regular file or a symbolic link (the link only). Fails for folders,
// sockets, FIFOs and device nodes, a regular file a running process holds open, an entry owned
// by another user, missing permission, a missing entry, and, when `listed` is given, an entry
// that no longer is the one that was listed (checked on the folder's descriptor just before
// unlinking).
bool deleteFile(const DriveMap& drives, std::string_view path, const EntryId* listed = nullptr);

// clearAttributes then deleteFile, as a cleaner does with every file it removes, resolving the
// path once for both.
bool clearAttributesAndDelete(const DriveMap& drives, std::string_view path,
                              const EntryId* listed = nullptr);

// RemoveDirectory: removes an empty folder. Fails for a mount point, the current folder of a
// running process, a folder owned by another user, a folder that is not empty or is missing.
bool removeDirectory(const DriveMap& drives, std::string_view path);

// GetTempPath: $TMPDIR when it names an absolute existing folder, else /tmp, in Windows form
// with a trailing backslash. Empty when no drive covers it or it needs more than 254 characters
// (a 255-character buffer with its terminator).
std::string tempPath(const DriveMap& drives);

// GetCurrentDirectory: the process's current folder in Windows form, no trailing backslash
// except at a drive root ("C:\"). Empty when uncovered or longer than 254 characters.
std::string currentDirectory(const DriveMap& drives);

} // namespace platform
