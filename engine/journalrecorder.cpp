// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/journalrecorder.h"

#include <algorithm>

namespace scan {

using platform::DeleteStatus;
using platform::JournalOutcome;

JournalRecorder::JournalRecorder(platform::Journal& journal, platform::JournalJob job,
                                 const platform::DriveMap& drives)
    : journal_(journal), job_(job), drives_(drives) {}

JournalOutcome JournalRecorder::outcomeOf(DeleteStatus status, bool declined) {
    if (declined)
        return JournalOutcome::Declined;
    switch (status) {
    case DeleteStatus::Deleted:
        return JournalOutcome::Deleted;
    case DeleteStatus::InUse:
        return JournalOutcome::InUse;
    case DeleteStatus::OtherUser:
        return JournalOutcome::OtherUser;
    case DeleteStatus::SpecialFile:
    case DeleteStatus::MountPoint:
        return JournalOutcome::SpecialFile;
    case DeleteStatus::Changed:
        return JournalOutcome::Changed;
    case DeleteStatus::NoPermission:
        return JournalOutcome::NoPermission;
    case DeleteStatus::Gone:
        return JournalOutcome::Gone;
    default:
        return JournalOutcome::Failed;
    }
}

namespace {

// A temporary folder outside every drive is walked under its POSIX path ("/tmp/a\\b"): the
// path with "/" throughout stands in both fields.
std::optional<std::string> posixWalkPath(const std::string& walkPath) {
    if (walkPath.empty() || walkPath.front() != '/')
        return std::nullopt;
    std::string posix = walkPath;
    std::replace(posix.begin(), posix.end(), '\\', '/');
    return posix;
}

} // namespace

std::string JournalRecorder::realPath(const std::string& windowsPath) const {
    if (auto posix = posixWalkPath(windowsPath))
        return *posix;
    // Names hold no backslash, so the Windows form maps back to the real path one to one.
    const std::optional<std::string> real = drives_.toPosix(windowsPath);
    return real ? *real : std::string();
}

void JournalRecorder::record(DeleteStatus status, bool declined, uint64_t size,
                             const std::string& windowsPath) {
    journal_.record(job_, outcomeOf(status, declined), size,
                    posixWalkPath(windowsPath).value_or(windowsPath), realPath(windowsPath));
}

void JournalRecorder::deleting(uint64_t size, const std::string& windowsPath) {
    journal_.recordDeleting(job_, size, posixWalkPath(windowsPath).value_or(windowsPath),
                            realPath(windowsPath));
}

void JournalRecorder::folderDone() {
    journal_.flush();
}

} // namespace scan
