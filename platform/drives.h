// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Drive letters over a POSIX file tree. The program speaks in Windows-form paths ("C:\a\b");
// the drive map says which folder each letter stands for.

#include "platform/entryid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum DriveType : unsigned {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

struct Drive {
    char letter = 'C'; // upper case 'A'..'Z'
    std::string root;  // absolute POSIX folder, canonical, no trailing slash except "/"
    DriveType type = DRIVE_FIXED;
    // The root folder as it was when the map was made; a pass refuses a root that is no longer
    // that folder. Unknown when the root did not exist then.
    bool idKnown = false;
    EntryId id;
    // The configured root was reached through a link that neither root nor this user owns:
    // nothing below it is touched in this run, as if it could not be read.
    bool refused = false;
};

// "fixed", "removable", "remote", "cdrom", "ramdisk" (the names ZIRUDA_DRIVES takes), or
// "unknown".
std::string_view driveTypeName(DriveType type);

class DriveMap {
public:
    DriveMap() = default;

    // The map this process works with: ZIRUDA_DRIVES when set (a malformed value is reported
    // on standard error and yields an empty map, so nothing unintended is ever cleaned);
    // otherwise "C:" = "/" plus every real mounted file system, lettered from "D:" on with
    // letters remembered from run to run.
    // A well-formed value that names a missing folder, an unknown type or a root behind
    // another user's link is taken, and each such item is reported on standard error unless
    // `report` is false.
    static DriveMap load(bool report = true);

    // Parses "C=/path;D=/other:cdrom" (types fixed, removable, remote, cdrom, ramdisk; fixed
    // when omitted). Returns nullopt and fills *error on a malformed value.
    // Items that are taken but likely not what was meant (a missing folder, a word after the
    // last colon that is no type, a root behind another user's link) are described in
    // *warnings.
    static std::optional<DriveMap> parse(std::string_view value, std::string* error = nullptr,
                                         std::vector<std::string>* warnings = nullptr);

    // The default map built from a mount table in the form of /proc/self/mountinfo: "C:" = "/"
    // and every real file system (a block device or a network share, not "/" itself, each
    // device once) in table order. Letters are remembered in the per-user hive, outside the
    // program's key; when the hive cannot be opened they follow the table order.
    static DriveMap fromMountTable(std::string_view mountInfo);

    // Adds or replaces a letter; the root is resolved as every configured folder is (links of
    // root or this user followed, another user's refusing the drive) and made canonical when
    // it exists.
    void add(char letter, std::string_view root, DriveType type = DRIVE_FIXED);

    const std::vector<Drive>& drives() const { return drives_; } // sorted by letter
    const Drive* drive(char letter) const;                       // any case; nullptr if unmapped

    // GetLogicalDrives: bit 0 is "A:", bit 2 is "C:".
    uint32_t logicalDrives() const;
    // GetDriveType of "C:\", "C:" or "c:\" (DRIVE_NO_ROOT_DIR when the letter is unmapped or
    // the text is not a drive root).
    DriveType driveType(std::string_view root) const;

    // "C:\a\b" (either slash, letter in any case, "." and ".." resolved lexically and never
    // above the root, repeated separators collapsed) -> POSIX path. nullopt when the path has
    // no drive letter or the letter is unmapped.
    std::optional<std::string> toPosix(std::string_view windowsPath) const;
    // Absolute POSIX path -> Windows form through the drive whose root is its longest prefix
    // ("/" of drive C: gives "C:\"). nullopt when no drive covers it.
    std::optional<std::string> toWindows(std::string_view posixPath) const;

private:
    std::vector<Drive> drives_;
};

} // namespace platform
