// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/drives.h"

#include "platform/blockdevice.h"
#include "platform/casefold.h"
#include "platform/driveletters.h"
#include "platform/folderpath.h"
#include "platform/fsutil.h"
#include "platform/mounttable.h"
#include "platform/pathtext.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>

namespace platform {

using namespace pathtext;

namespace {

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

// A message of the drive map in the user's language, its "%1" replaced by `detail`.
std::string message(const char* text, std::string_view detail = {}) {
    QString shown = QCoreApplication::translate("Drives", text);
    if (shown.contains(QStringLiteral("%1")))
        shown = shown.arg(QString::fromUtf8(detail.data(), static_cast<qsizetype>(detail.size())));
    return shown.toStdString();
}

void fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// ---- mounted file systems ----

DriveType mountType(const MountEntry& m) {
    if (m.fsType == "iso9660" || m.fsType == "udf")
        return DRIVE_CDROM;
    if (m.network)
        return DRIVE_REMOTE;
    return blockDeviceRemovable(m.major, m.minor) ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

// Bind-mounted single files (containers mount /etc/hosts so) are no drive.
bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
            fail(error, message(QT_TRANSLATE_NOOP("Drives",
                                                  "неверный элемент \"%1\" (нужно БУКВА=/папка)"),
                                item));
            return std::nullopt;
        }
        const char letter = asciiUpper(item[0]);
        if (!seen.insert(letter).second) {
            fail(error, message(QT_TRANSLATE_NOOP("Drives", "диск %1: задан дважды"),
                                std::string(1, letter)));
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
            fail(error, message(QT_TRANSLATE_NOOP("Drives",
                                                  "корень диска %1: должен быть абсолютным путём"),
                                std::string(1, letter)));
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
        fail(error, message(QT_TRANSLATE_NOOP("Drives", "не задан ни один диск")));
        return std::nullopt;
    }
    return map;
}

DriveMap DriveMap::fromMountTable(std::string_view mountInfo) {
    DriveMap map;
    const std::vector<MountEntry> mounts = parseMountTable(mountInfo);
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
        if (!m.network && !isFolder(m.mountPoint))
            continue;
        lettered.insert(deviceKey(m));
        candidates.push_back(&m);
    }

    RememberedLetters store;
    const std::map<char, std::string>& remembered = store.letters();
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
        store.remember(chosen, candidates[i]->mountPoint);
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
        std::fprintf(
            stderr, "%s\n",
            message(QT_TRANSLATE_NOOP("Drives", "ZIRUDA_DRIVES: %1; диски не подключены"), error)
                .c_str());
        return DriveMap();
    }
    return fromMountTable(ownMountTable());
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

} // namespace platform
