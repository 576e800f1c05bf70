// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/drives.h"

#include "platform/casefold.h"
#include "platform/folderpath.h"
#include "platform/fsutil.h"
#include "platform/registry.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace platform {

namespace {

// Where the layer remembers which mounted file system got which letter. It lies outside the
// program's own key so that resetting the program's settings does not reshuffle the drives.
constexpr std::string_view kLetterKey = "Software\\Ziruda Platform\\Drives";

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

constexpr std::array<std::pair<std::string_view, DriveType>, 5> kTypes{{
    {"fixed", DRIVE_FIXED},
    {"removable", DRIVE_REMOVABLE},
    {"remote", DRIVE_REMOTE},
    {"cdrom", DRIVE_CDROM},
    {"ramdisk", DRIVE_RAMDISK},
}};

std::optional<DriveType> typeFromName(std::string_view name) {
    for (const auto& [text, type] : kTypes) {
        if (equalsAsciiIgnoringCase(name, text))
            return type;
    }
    return std::nullopt;
}

// Splits a path and resolves "." and ".." without ever climbing above the start. A Windows
// path separates with either slash; a POSIX path only with "/", where a backslash is part of a
// name.
std::vector<std::string_view> components(std::string_view path, bool windowsForm) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !(windowsForm ? isSeparator(path[end]) : path[end] == '/'))
            ++end;
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

std::string joinPosix(std::string_view root, const std::vector<std::string_view>& parts) {
    std::string out(root);
    for (const auto part : parts) {
        if (out.empty() || out.back() != '/')
            out.push_back('/');
        out.append(part);
    }
    return out;
}

// A drive as the map makes it: its root resolved and its identity taken now.
Drive makeDrive(char letter, std::string_view root, DriveType type) {
    Drive drive{letter, joinPosix("/", components(root, false)), type, false, {}, false};
    FolderResolveOptions options;
    options.openFlags = O_PATH;
    const ResolvedFolder found = resolveFolder(root, options);
    if (found) {
        drive.root = found.posix;
        drive.idKnown = true;
        drive.id = found.id;
    }
    drive.refused = found.status == FolderResolveStatus::Refused;
    return drive;
}

void fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// ---- the mount table ----

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string unescape(std::string_view field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string word; fields >> word;)
            f.push_back(word);
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (f.size() < 6 || dash == f.end() || f.end() - dash < 3)
            continue;
        MountEntry m;
        if (std::sscanf(f[2].c_str(), "%u:%u", &m.major, &m.minor) != 2)
            continue;
        m.mountPoint = unescape(f[4]);
        m.fsType = *(dash + 1);
        m.source = unescape(*(dash + 2));
        mounts.push_back(std::move(m));
    }
    return mounts;
}

bool isNetworkType(std::string_view type) {
    // Shares of a virtual machine's host (9p, virtiofs, vboxsf) count as remote as well.
    static constexpr std::array<std::string_view, 18> kNetwork{
        "nfs",         "nfs4",           "cifs",       "smb3",  "smbfs",    "ceph",
        "glusterfs",   "fuse.glusterfs", "fuse.sshfs", "sshfs", "9p",       "afs",
        "fuse.davfs2", "davfs",          "lustre",     "ncpfs", "virtiofs", "vboxsf"};
    return std::find(kNetwork.begin(), kNetwork.end(), type) != kNetwork.end();
}

bool isVirtualType(std::string_view type) {
    static constexpr std::array<std::string_view, 27> kVirtual{
        "proc",        "sysfs",       "devpts",         "devtmpfs",   "tmpfs",     "ramfs",
        "squashfs",    "overlay",     "mqueue",         "debugfs",    "tracefs",   "securityfs",
        "pstore",      "bpf",         "autofs",         "hugetlbfs",  "configfs",  "fusectl",
        "binfmt_misc", "nsfs",        "efivarfs",       "rpc_pipefs", "selinuxfs", "cgroup",
        "cgroup2",     "fuse.portal", "fuse.gvfsd-fuse"};
    return std::find(kVirtual.begin(), kVirtual.end(), type) != kVirtual.end() ||
           type.starts_with("cgroup");
}

// A real file system: a block device or a network share; everything the kernel makes up
// (proc, sysfs, tmpfs, loop-mounted squashfs images …) stays out of the drive list.
bool isRealFileSystem(const MountEntry& m) {
    if (isVirtualType(m.fsType))
        return false;
    // ZFS names its pool dataset instead of a device.
    return isNetworkType(m.fsType) || m.source.starts_with("/dev/") || m.fsType == "zfs";
}

bool sysfsSaysRemovable(const MountEntry& m) {
    const std::string base =
        "/sys/dev/block/" + std::to_string(m.major) + ":" + std::to_string(m.minor);
    // A partition carries no flag of its own; its disk does.
    for (const char* file : {"/removable", "/../removable"}) {
        std::ifstream in(base + file);
        char flag = 0;
        if (in >> flag)
            return flag == '1';
    }
    return false;
}

DriveType mountType(const MountEntry& m) {
    if (m.fsType == "iso9660" || m.fsType == "udf")
        return DRIVE_CDROM;
    if (isNetworkType(m.fsType))
        return DRIVE_REMOTE;
    return sysfsSaysRemovable(m) ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

std::string deviceKey(const MountEntry& m) {
    if (isNetworkType(m.fsType))
        return m.fsType + " " + m.source;
    return std::to_string(m.major) + ":" + std::to_string(m.minor);
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// letter -> mount point, as remembered from earlier runs.
std::map<char, std::string> rememberedLetters(const RegKey& key) {
    std::map<char, std::string> letters;
    std::vector<RegValue> values;
    if (key.values(values) != ERROR_SUCCESS)
        return letters;
    for (const auto& value : values) {
        if (value.name.size() != 1 || !isLetter(value.name[0]) || value.type != REG_SZ)
            continue;
        std::string text(value.data.begin(), value.data.end());
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        letters[asciiUpper(value.name[0])] = text;
    }
    return letters;
}

} // namespace

std::string_view driveTypeName(DriveType type) {
    for (const auto& [text, known] : kTypes) {
        if (known == type)
            return text;
    }
    return "unknown";
}

std::optional<DriveMap> DriveMap::parse(std::string_view value, std::string* error,
                                        std::vector<std::string>* warnings) {
    const auto warn = [warnings](std::string text) {
        if (warnings)
            warnings->push_back(std::move(text));
    };
    DriveMap map;
    std::set<char> seen;
    size_t pos = 0;
    while (pos <= value.size()) {
        size_t end = value.find(';', pos);
        if (end == std::string_view::npos)
            end = value.size();
        const std::string_view item = value.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty())
            continue;
        if (item.size() < 3 || !isLetter(item[0]) || item[1] != '=') {
            fail(error, "неверный элемент \"" + std::string(item) + "\" (нужно БУКВА=/папка)");
            return std::nullopt;
        }
        const char letter = asciiUpper(item[0]);
        if (!seen.insert(letter).second) {
            fail(error, std::string("диск ") + letter + ": задан дважды");
            return std::nullopt;
        }
        std::string_view root = item.substr(2);
        DriveType type = DRIVE_FIXED;
        std::string_view unknownType;
        // A colon may belong to a folder name; it splits off a type only when one follows.
        if (const size_t colon = root.rfind(':'); colon != std::string_view::npos) {
            if (const auto named = typeFromName(root.substr(colon + 1))) {
                type = *named;
                root = root.substr(0, colon);
            } else {
                unknownType = root.substr(colon + 1);
            }
        }
        if (root.empty() || root.front() != '/') {
            fail(error, std::string("корень диска ") + letter + ": должен быть абсолютным путём");
            return std::nullopt;
        }
        map.add(letter, root, type);
        const Drive& added = *map.drive(letter);
        const std::string drive = std::string(1, letter) + ": ";
        if (added.refused)
            warn(drive + std::string(root) +
                 " — путь идёт через ссылку другого пользователя; диск не очищается");
        else if (!added.idKnown && !unknownType.empty())
            warn(drive + "неизвестный тип \"" + std::string(unknownType) +
                 "\" (fixed, removable, remote, cdrom, ramdisk), и папки " + std::string(root) +
                 " нет");
        else if (!added.idKnown)
            warn(drive + "папки " + std::string(root) + " нет");
    }
    if (map.drives_.empty()) {
        fail(error, "не задан ни один диск");
        return std::nullopt;
    }
    return map;
}

DriveMap DriveMap::fromMountTable(std::string_view mountInfo) {
    DriveMap map;
    const std::vector<MountEntry> mounts = parseMountInfo(mountInfo);
    std::set<std::string> lettered;
    DriveType rootType = DRIVE_FIXED;
    for (const auto& m : mounts) {
        if (m.mountPoint == "/") { // the last mount on "/" is the one in effect
            lettered = {deviceKey(m)};
            rootType = isRealFileSystem(m) ? mountType(m) : DRIVE_FIXED;
        }
    }
    map.drives_.push_back(makeDrive('C', "/", rootType));

    std::vector<const MountEntry*> candidates;
    for (const auto& m : mounts) {
        if (m.mountPoint == "/" || !isRealFileSystem(m) || lettered.count(deviceKey(m)))
            continue;
        // Bind-mounted single files (containers mount /etc/hosts so) are no drive; a network
        // share is not asked, so that a dead server cannot hang the start.
        if (!isNetworkType(m.fsType) && !isFolder(m.mountPoint))
            continue;
        lettered.insert(deviceKey(m));
        candidates.push_back(&m);
    }

    RegKey key;
    const bool remember = RegKey::create(RegRoot::CurrentUser, kLetterKey, key) == ERROR_SUCCESS;
    const std::map<char, std::string> remembered =
        remember ? rememberedLetters(key) : std::map<char, std::string>{};
    std::set<char> used{'C'};
    std::vector<char> letters(candidates.size(), 0);
    for (size_t i = 0; i < candidates.size(); ++i) {
        for (const auto& [letter, mountPoint] : remembered) {
            if (letter >= 'D' && !used.count(letter) && mountPoint == candidates[i]->mountPoint) {
                letters[i] = letter;
                used.insert(letter);
                break;
            }
        }
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (letters[i])
            continue;
        // A letter remembered for a file system that is absent now stays reserved for it, as
        // long as there are other letters left.
        char chosen = 0;
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            for (char letter = 'D'; letter <= 'Z'; ++letter) {
                if (!used.count(letter) && (pass == 1 || !remembered.count(letter))) {
                    chosen = letter;
                    break;
                }
            }
        }
        if (!chosen)
            break;
        letters[i] = chosen;
        used.insert(chosen);
        if (remember)
            key.setString(std::string(1, chosen), candidates[i]->mountPoint);
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (letters[i])
            map.drives_.push_back(
                makeDrive(letters[i], candidates[i]->mountPoint, mountType(*candidates[i])));
    }
    std::sort(map.drives_.begin(), map.drives_.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return map;
}

DriveMap DriveMap::load(bool report) {
    if (const char* value = std::getenv("ZIRUDA_DRIVES")) {
        std::string error;
        std::vector<std::string> warnings;
        auto map = parse(value, &error, &warnings);
        if (!report)
            return map.value_or(DriveMap());
        for (const std::string& warning : warnings)
            std::fprintf(stderr, "ZIRUDA_DRIVES: %s\n", warning.c_str());
        if (map)
            return std::move(*map);
        std::fprintf(stderr, "ZIRUDA_DRIVES: %s; диски не подключены\n", error.c_str());
        return DriveMap();
    }
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    return fromMountTable(text.str());
}

void DriveMap::add(char letter, std::string_view root, DriveType type) {
    Drive drive = makeDrive(asciiUpper(letter), root, type);
    const auto it = std::lower_bound(drives_.begin(), drives_.end(), drive.letter,
                                     [](const Drive& d, char l) { return d.letter < l; });
    if (it != drives_.end() && it->letter == drive.letter)
        *it = std::move(drive);
    else
        drives_.insert(it, std::move(drive));
}

const Drive* DriveMap::drive(char letter) const {
    const char wanted = asciiUpper(letter);
    for (const auto& d : drives_) {
        if (d.letter == wanted)
            return &d;
    }
    return nullptr;
}

uint32_t DriveMap::logicalDrives() const {
    uint32_t bits = 0;
    for (const auto& d : drives_)
        bits |= 1u << (d.letter - 'A');
    return bits;
}

DriveType DriveMap::driveType(std::string_view root) const {
    if (root.size() < 2 || root.size() > 3 || !isLetter(root[0]) || root[1] != ':' ||
        (root.size() == 3 && !isSeparator(root[2])))
        return DRIVE_NO_ROOT_DIR;
    const Drive* d = drive(root[0]);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
}

std::optional<std::string> DriveMap::toPosix(std::string_view windowsPath) const {
    if (windowsPath.size() < 2 || !isLetter(windowsPath[0]) || windowsPath[1] != ':')
        return std::nullopt;
    const Drive* d = drive(windowsPath[0]);
    if (!d)
        return std::nullopt;
    return joinPosix(d->root, components(windowsPath.substr(2), true));
}

std::optional<std::string> DriveMap::toWindows(std::string_view posixPath) const {
    if (posixPath.empty() || posixPath.front() != '/')
        return std::nullopt;
    const std::vector<std::string_view> parts = components(posixPath, false);
    const std::string normal = joinPosix("/", parts);

    const Drive* best = nullptr;
    for (const auto& d : drives_) {
        const bool covers = d.root == "/" || normal == d.root ||
                            (normal.starts_with(d.root) && normal.size() > d.root.size() &&
                             normal[d.root.size()] == '/');
        if (covers && (!best || d.root.size() > best->root.size()))
            best = &d;
    }
    if (!best)
        return std::nullopt;
    std::string rest = normal.substr(std::min(normal.size(), best->root.size()));
    if (rest.find('\\') != std::string::npos) // such a name has no Windows form
        return std::nullopt;
    std::replace(rest.begin(), rest.end(), '/', '\\');
    while (!rest.empty() && rest.front() == '\\')
        rest.erase(rest.begin());
    return std::string(1, best->letter) + ":\\" + rest;
}

} // namespace platform
