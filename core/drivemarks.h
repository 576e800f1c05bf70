// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// A drive's check mark belongs to the folder its letter named when the user checked it. The
// mark is kept as it always was ("C:" = "1" in the settings key) and the folder beside it
// ("C:Folder" = "/srv/data", the canonical POSIX root). A mark is honoured only while the
// letter still names that folder, so a map given by another environment (the logon entry, a
// timer) never turns a mark made for one folder into a cleaning pass over another.

#include "core/settingsstore.h"
#include "platform/drives.h"
#include "platform/journal.h"

#include <functional>
#include <string>
#include <vector>

namespace marks {

enum class MarkState {
    Unchecked,
    Honoured,      // checked for the folder the letter names now
    FolderChanged, // checked for another folder than the letter names now
    RootRefused,   // checked, but the root is reached through another user's link
};

struct DriveMark {
    char letter = 'C';
    MarkState state = MarkState::Unchecked;
    std::string markedFolder; // as recorded with the mark
    std::string folder;       // what the letter names now
};

// "C:" and "C:Folder", the value names of a letter's mark and of its folder.
std::string markName(char letter);
std::string folderName(char letter);

// The marks of every drive of the map, in letter order. A checked mark with no folder beside
// it (kept before marks had one) is given the folder its letter names now, written in one
// transaction before this returns.
// With `record` false nothing is written, and such a mark counts as made for that folder.
std::vector<DriveMark> readDriveMarks(settings::Settings& store, const platform::DriveMap& drives,
                                      bool record = true);

// Records a mark with the drive's folder.
void writeDriveMark(settings::SettingsBatch& batch, const platform::Drive& drive, bool checked);

// Why a checked letter is not cleaned, in one line (English, for standard error, the journal
// and --drives); empty when the mark is honoured or there is none.
std::string skipReason(const DriveMark& mark);
// The same for a message box.
std::string skipMessage(const DriveMark& mark);

// The map in effect, one line a letter, fields separated by tabs: the letter, its folder, its
// type, "checked" or "not checked", and for a checked letter that a pass would skip, why.
// Without `marks` (the settings could not be read) the third field is "?".
std::string driveListing(const platform::DriveMap& drives, const std::vector<DriveMark>* marks);

// What a batch run does before its pass: every checked letter it skips is told through `say`
// (the message-box text) and noted in the journal, when there is one: job clean-batch, outcome
// "changed", size 0, the drive root, and "checked folder -> folder now" as the real path.
// Returns how many were skipped.
int reportSkipped(const std::vector<DriveMark>& marks,
                  const std::function<void(const std::string&)>& say, platform::Journal* journal);

} // namespace marks
