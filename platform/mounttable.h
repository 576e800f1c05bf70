// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The mount table as libmount reads it, and which of its file systems can be a drive.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint; // unescaped
    std::string fsType;
    std::string source;
    bool pseudo = false;  // made up by the kernel (proc, sysfs, tmpfs, overlay …)
    bool network = false; // a network share (nfs, cifs, sshfs …)
};

// Parses a table in the form of /proc/self/mountinfo; lines that cannot be read are skipped.
std::vector<MountEntry> parseMountTable(std::string_view mountInfo);

// This process's own table, /proc/self/mountinfo.
std::string ownMountTable();

// A real file system: a block device or a network share. Pseudo file systems and read-only
// images (squashfs, as snaps mount them) stay out of the drive list.
bool isRealFileSystem(const MountEntry& m);

// What tells one file system from another: its device, or for a share its type and source.
std::string deviceKey(const MountEntry& m);

} // namespace platform
