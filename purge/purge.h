#pragma once
// The temporary-folder purge: empties the folder the temporary-folder query names, behind a
// safety check, further guards and a question, and shows what was removed and what stayed.

#include "platform/drives.h"

#include <QString>
#include <cstdint>
#include <string>

class QWidget;

namespace ui {
struct Services;
}

namespace purge {

// The counters of one purge, handed down the whole walk.
struct PurgeTally {
    uint64_t filesDeleted = 0;
    uint64_t filesNotDeleted = 0;
    uint64_t foldersRemoved = 0;
    uint64_t foldersNotRemoved = 0;
    uint64_t bytesDeleted = 0; // the listed sizes of the deleted files only
};

// "***** ОШИБКА БЕЗОПАСНОСТИ!!! *****" LF CR "Не найден каталог временных файлов!"
QString securityMessage();

// The consent question naming the folder, spaces and line breaks as the user sees them.
QString purgeQuestion(const std::string& tempPath);

// The query may fall back to the current folder when no temporary folder is configured:
// that answer counts as no temporary folder. Exact and case-sensitive.
bool passesSafetyCheck(const std::string& tempPath, const std::string& currentPath);

// Why a folder must not be emptied, or Purgeable.
enum class Refusal {
    Purgeable,
    EmptyPath,
    NotFolderPath, // does not end in a backslash
    DriveRoot,     // "X:\" or the root of any drive of the map, or "/"
    HomeOrAbove,   // the home folder or one of the folders above it
    NotAFolder,    // missing, not a folder, or reached through a link
    NotTempFolder, // not what the temporary-folder query names (now)
};

// The guards before any deletion. `path` must be the query's answer, and stay so.
Refusal checkPurgeTarget(const platform::DriveMap& drives, const std::string& path);

// Deletes every file directly in folder (a Windows-form path ending in a backslash).
void PurgeFolderFiles(const platform::DriveMap& drives, const std::string& folder,
                      PurgeTally& tally);
// Empties and removes every folder below folder, depth first; the folder itself stays.
void PurgeSubfolders(const platform::DriveMap& drives, const std::string& folder,
                     PurgeTally& tally);

// The toolbar's purge command. In batch mode it purges without the question and without
// the summary; the safety check and the guards apply all the same.
void SpeedButton4Click(ui::Services& services, QWidget* owner);

} // namespace purge
