#include "purge/purge.h"

#include "platform/dirsearch.h"
#include "platform/fileops.h"
#include "purge/fshow.h"
#include "scan/passstate.h"
#include "settings/settingsstore.h"
#include "ui/services.h"

#include <QLabel>
#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purge {

namespace {

// Every file, whatever its attributes, and no folder.
constexpr uint32_t kFilesOnly = platform::FILE_ATTRIBUTE_READONLY |
                                platform::FILE_ATTRIBUTE_HIDDEN | platform::FILE_ATTRIBUTE_SYSTEM |
                                platform::FILE_ATTRIBUTE_ARCHIVE;
// Every file and every folder, "." and ".." included.
constexpr uint32_t kFilesAndFolders =
    platform::FILE_ATTRIBUTE_READONLY | platform::FILE_ATTRIBUTE_HIDDEN |
    platform::FILE_ATTRIBUTE_SYSTEM | platform::FILE_ATTRIBUTE_DIRECTORY;

const QString kLineBreak = QStringLiteral("\n\r");

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

std::string realPath(const std::string& path) {
    const std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
    return real ? std::string(real.get()) : std::string();
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

// `inner` is `outer` or lies below it, in folder steps (separator '/' or '\').
bool isAtOrBelow(std::string_view inner, std::string_view outer, char separator, bool ignoreCase) {
    const auto same = [ignoreCase](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const auto fold = [ignoreCase](char c) {
                return ignoreCase && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            };
            if (fold(a[i]) != fold(b[i]))
                return false;
        }
        return true;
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

// The home folder, or a folder above it, compared both in the program's Windows form and on
// the real tree (two drives may cover the same folder under different letters).
bool isHomeOrAbove(const platform::DriveMap& drives, const std::string& windowsPath,
                   const std::string& posixPath) {
    const std::string home = homeFolder();
    if (home.empty())
        return false;
    const std::string realHome = realPath(home);
    const std::string posixHome = realHome.empty() ? home : realHome;
    if (isAtOrBelow(posixHome, posixPath, '/', false))
        return true;
    const auto windowsHome = drives.toWindows(posixHome);
    return windowsHome && isAtOrBelow(*windowsHome, windowsPath, '\\', true);
}

bool isRealFolder(const std::string& posixPath) {
    struct stat st;
    // realpath equal to the path: it exists and no component of it is a link.
    return realPath(posixPath) == posixPath && ::lstat(posixPath.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

void showSummary(QWidget* owner, const PurgeTally& tally) {
    TFShow show(owner);
    TFShow::ExtendCaption(*show.Label1, QString::number(tally.foldersRemoved));
    TFShow::ExtendCaption(*show.Label2, QString::number(tally.filesDeleted));
    TFShow::ExtendCaption(*show.Label5,
                          QString::number(tally.bytesDeleted / 1024) + QStringLiteral(" Kb"));
    TFShow::ExtendCaption(*show.Label3, QString::number(tally.foldersNotRemoved));
    TFShow::ExtendCaption(*show.Label4, QString::number(tally.filesNotDeleted));
    show.exec();
}

} // namespace

QString securityMessage() {
    return QStringLiteral("***** ОШИБКА БЕЗОПАСНОСТИ!!! *****") + kLineBreak +
           QStringLiteral("Не найден каталог временных файлов!");
}

QString purgeQuestion(const std::string& tempPath) {
    return QString(35, QLatin1Char(' ')) + QStringLiteral("ВНИМАНИЕ!") + kLineBreak + kLineBreak +
           QStringLiteral("Содержимое папки [ ") + QString::fromStdString(tempPath) +
           QStringLiteral(" ] будет полностью удалено!") + kLineBreak + kLineBreak +
           QString(26, QLatin1Char(' ')) + QStringLiteral("Вы хотите продолжить?");
}

bool passesSafetyCheck(const std::string& tempPath, const std::string& currentPath) {
    return tempPath != currentPath + "\\";
}

Refusal checkPurgeTarget(const platform::DriveMap& drives, const std::string& path) {
    if (path.empty())
        return Refusal::EmptyPath;
    if (path.back() != '\\')
        return Refusal::NotFolderPath;
    const auto posix = drives.toPosix(path);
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

void PurgeFolderFiles(const platform::DriveMap& drives, const std::string& folder,
                      PurgeTally& tally) {
    platform::DirectorySearch search(drives, folder + "*.*", kFilesOnly);
    platform::FindData entry;
    while (search.next(entry)) {
        const std::string path = folder + entry.name;
        if (platform::clearAttributesAndDelete(drives, path, &entry.id)) {
            ++tally.filesDeleted;
            tally.bytesDeleted += entry.size;
        } else {
            ++tally.filesNotDeleted;
        }
    }
}

void PurgeSubfolders(const platform::DriveMap& drives, const std::string& folder,
                     PurgeTally& tally) {
    platform::DirectorySearch search(drives, folder + "*.*", kFilesAndFolders);
    platform::FindData entry;
    while (search.next(entry)) {
        if (entry.name == "." || entry.name == ".." ||
            !(entry.attributes & platform::FILE_ATTRIBUTE_DIRECTORY))
            continue;
        const std::string subfolder = folder + entry.name + "\\";
        PurgeFolderFiles(drives, subfolder, tally);
        PurgeSubfolders(drives, subfolder, tally);
        if (platform::removeDirectory(drives, folder + entry.name))
            ++tally.foldersRemoved;
        else
            ++tally.foldersNotRemoved;
    }
}

void SpeedButton4Click(ui::Services& services, QWidget* owner) {
    const platform::DriveMap& drives = services.drives;
    const std::string tempPath = platform::tempPath(drives);
    const std::string currentPath = platform::currentDirectory(drives);
    if (!passesSafetyCheck(tempPath, currentPath) ||
        checkPurgeTarget(drives, tempPath) != Refusal::Purgeable) {
        services.boxes.message(securityMessage());
        return;
    }
    // A logon run with " /t" purges unattended: no question, no summary.
    const bool batch = scan::BatchMode;
    if (!batch) {
        bool alert = true;
        {
            const settings::Settings store;
            alert = store.readBool("", "AlertTMP", true);
        }
        if (alert) {
            if (!services.boxes.informationQuestion(purgeQuestion(tempPath)))
                return;
            // The question may have stood open for minutes: the folder must still be the
            // one it named.
            if (checkPurgeTarget(drives, tempPath) != Refusal::Purgeable) {
                services.boxes.message(securityMessage());
                return;
            }
        }
    }
    PurgeTally tally;
    PurgeFolderFiles(drives, tempPath, tally);
    PurgeSubfolders(drives, tempPath, tally);
    if (!batch)
        showSummary(owner, tally);
}

} // namespace purge
