// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The temporary-folder purge: empties the folder the temporary-folder query names, behind a
// safety check, further guards and a question. The engine decides; what the user is asked and
// shown goes through PurgeEvents, as a pass's goes through PassEvents.

#include "engine/passevents.h"
#include "engine/purgewalk.h"
#include "engine/settingsreader.h"
#include "platform/drives.h"

#include <QString>
#include <string>

namespace purge {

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
    HomeOrAbove,   // a home folder ($HOME or the password database's) or a folder above it
    NotAFolder,    // missing, not a folder, or reached through a link
    NotTempFolder, // not what the temporary-folder query names (now)
};

// The guards before any deletion. `path` must be the query's answer, and stay so.
Refusal checkPurgeTarget(const platform::DriveMap& drives, const std::string& path);

// How one run of the purge command ended.
struct PurgeOutcome {
    enum class End {
        Purged,   // the folder was emptied as far as it could be
        Refused,  // the safety check or a guard refused; the security message was shown
        Declined, // the user said No
        Skipped,  // nothing asked, nothing done
    } end = End::Skipped;
    PurgeTally tally;
};

// What the purge asks and shows, on the thread that runs it.
class PurgeEvents {
public:
    virtual ~PurgeEvents() = default;
    // A plain message; returns once the user has dismissed it.
    virtual void message(const QString& text) = 0;
    // The consent question (purgeQuestion); true only for Yes.
    virtual bool purgeConfirmed(const std::string& tempPath) = 0;
    // What a finished purge removed and left; returns once the user has closed it.
    virtual void purgeDone(const PurgeTally& tally) = 0;
};

// One run of the purge command. In batch mode it purges without the question and without the
// summary; the safety check and the guards apply all the same. The temporary folder is resolved
// and opened once, and only that folder is purged. AlertTMP is read through `settings` (and
// only when a question could follow), which may throw settings::SettingsError.
PurgeOutcome emptyTempFolder(const platform::DriveMap& drives, scan::SettingsReader& settings,
                             bool BatchMode, PurgeEvents& events,
                             scan::DeletionRecorder* recorder = nullptr);

} // namespace purge
