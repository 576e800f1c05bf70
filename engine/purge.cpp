// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/purge.h"

#include "platform/casefold.h"
#include "platform/fileops.h"
#include "platform/folderpath.h"
#include "platform/tempfolder.h"
#include "platform/userhome.h"

#include <QCoreApplication>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace purge {

namespace {

const QString kLineBreak = QStringLiteral("\n\r");

// $HOME may name another folder than the password database does; both are homes to guard.
std::vector<std::string> homeFolders() {
    std::vector<std::string> homes;
    for (std::string home : {platform::homeFolder(), platform::passwordHomeFolder()}) {
        if (!home.empty())
            homes.push_back(std::move(home));
    }
    return homes;
}

// `inner` is `outer` or lies below it, in folder steps (separator '/' or '\').
bool isAtOrBelow(std::string_view inner, std::string_view outer, char separator, bool ignoreCase) {
    const auto same = [ignoreCase](std::string_view a, std::string_view b) {
        return ignoreCase ? platform::equalsAsciiIgnoringCase(a, b) : a == b;
    };
    while (outer.size() > 1 && outer.back() == separator)
        outer.remove_suffix(1);
    if (inner.size() < outer.size() || !same(inner.substr(0, outer.size()), outer))
        return false;
    return inner.size() == outer.size() || inner[outer.size()] == separator ||
           outer.back() == separator;
}

bool isDriveRoot(const platform::DriveMap& drives, const std::string& windowsPath,
                 const std::string& posixPath) {
    std::string_view folder(windowsPath);
    while (!folder.empty() && folder.back() == '\\')
        folder.remove_suffix(1);
    if (folder.size() == 2 && folder[1] == ':')
        return true;
    if (posixPath == "/")
        return true;
    for (const auto& drive : drives.drives())
        if (drive.root == posixPath)
            return true;
    return false;
}

// A home folder, or a folder above it, compared both in the program's Windows form and on
// the real tree (two drives may cover the same folder under different letters).
bool isHomeOrAbove(const platform::DriveMap& drives, const std::string& windowsPath,
                   const std::string& posixPath, const std::string& home) {
    const std::string realHome = platform::canonicalPath(home);
    const std::string posixHome = realHome.empty() ? home : realHome;
    if (isAtOrBelow(posixHome, posixPath, '/', false))
        return true;
    const auto windowsHome = drives.toWindows(posixHome);
    return windowsHome && isAtOrBelow(*windowsHome, windowsPath, '\\', true);
}

bool isHomeOrAbove(const platform::DriveMap& drives, const std::string& windowsPath,
                   const std::string& posixPath) {
    for (const std::string& home : homeFolders()) {
        if (isHomeOrAbove(drives, windowsPath, posixPath, home))
            return true;
    }
    return false;
}

bool isRealFolder(const std::string& posixPath) {
    struct stat st;
    // The resolved path equal to the path: it exists and no component of it is a link.
    return platform::canonicalPath(posixPath) == posixPath &&
           ::lstat(posixPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QString securityMessage() {
    return QCoreApplication::translate("Purge", "***** ОШИБКА БЕЗОПАСНОСТИ!!! *****") + kLineBreak +
           QCoreApplication::translate("Purge", "Не найден каталог временных файлов!");
}

QString purgeQuestion(const std::string& tempPath) {
    return QString(35, QLatin1Char(' ')) + QCoreApplication::translate("Purge", "ВНИМАНИЕ!") +
           kLineBreak + kLineBreak +
           QCoreApplication::translate("Purge", "Содержимое папки [ %1 ] будет полностью удалено!")
               .arg(QString::fromStdString(tempPath)) +
           kLineBreak + kLineBreak + QString(26, QLatin1Char(' ')) +
           QCoreApplication::translate("Purge", "Вы хотите продолжить?");
}

bool passesSafetyCheck(const std::string& tempPath, const std::string& currentPath) {
    return tempPath != currentPath + "\\" && tempPath != currentPath + "/";
}

Refusal checkPurgeTarget(const platform::DriveMap& drives, const std::string& path) {
    if (path.empty())
        return Refusal::EmptyPath;
    // A temporary folder outside every drive goes by its POSIX path.
    const bool posixForm = path.front() == '/';
    if (path.back() != (posixForm ? '/' : '\\'))
        return Refusal::NotFolderPath;
    const auto posix = posixForm
                           ? std::optional(path.size() > 1 ? path.substr(0, path.size() - 1) : path)
                           : drives.toPosix(path);
    if (!posix || !isRealFolder(*posix))
        return Refusal::NotAFolder;
    if (isDriveRoot(drives, path, *posix))
        return Refusal::DriveRoot;
    if (isHomeOrAbove(drives, path, *posix))
        return Refusal::HomeOrAbove;
    if (platform::tempPath(drives) != path)
        return Refusal::NotTempFolder;
    return Refusal::Purgeable;
}

PurgeOutcome emptyTempFolder(const platform::DriveMap& drives, scan::SettingsReader& settings,
                             bool BatchMode, PurgeEvents& events,
                             scan::DeletionRecorder* recorder) {
    // Resolved and opened once: the guards look at this folder and the purge works in it only,
    // whatever the path turns into meanwhile.
    std::optional<platform::TempFolder> folder = platform::openTempFolder();
    const std::string tempPath = folder ? platform::tempPath(drives, *folder) : std::string();
    const std::string currentPath = !tempPath.empty() && tempPath.front() == '/'
                                        ? platform::currentPosixDirectory()
                                        : platform::currentDirectory(drives);
    const auto refuse = [&] {
        events.message(securityMessage());
        return PurgeOutcome{PurgeOutcome::End::Refused, {}};
    };
    if (!folder || !passesSafetyCheck(tempPath, currentPath) ||
        checkPurgeTarget(drives, tempPath) != Refusal::Purgeable)
        return refuse();
    // A logon run with " /t" purges unattended: no question, no summary.
    if (!BatchMode) {
        bool alert = true;
        {
            const scan::SettingsReadScope reading(settings);
            alert = settings.readBool("AlertTMP", true);
        }
        if (alert && !events.purgeConfirmed(tempPath))
            return {PurgeOutcome::End::Declined, {}};
    }
    // The guards checked a path; the purge needs that path to still be the folder it opened
    // (the question may have stood open for minutes).
    const std::optional<platform::TempFolder> now = platform::openTempFolder();
    // (The guards compare the path with what the query names now.)
    if (!now || now->id != folder->id || checkPurgeTarget(drives, tempPath) != Refusal::Purgeable)
        return refuse();
    PurgeOutcome outcome{PurgeOutcome::End::Purged,
                         purgeFolder(std::move(folder->fd), tempPath, recorder)};
    if (!BatchMode)
        events.purgeDone(outcome.tally);
    return outcome;
}

} // namespace purge
