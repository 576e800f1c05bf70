// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The fields of a deletion journal line (see journal.h for the line).

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Which job deleted, and whether it ran unattended (a batch switch) or from the window.
enum class JournalJob { CleanInteractive, CleanBatch, PurgeInteractive, PurgeBatch };

// What became of a file.
enum class JournalOutcome {
    Deleting,     // "deleting": about to be deleted; the file's next line says how it ended
    Deleted,      // "deleted"
    InUse,        // "in-use": a running process holds it open
    OtherUser,    // "other-user": it belongs to another user
    SpecialFile,  // "special-file": a socket, FIFO or device node
    Changed,      // "changed": the name holds another file than the one listed
    NoPermission, // "no-permission"
    Gone,         // "gone": it vanished before it could be deleted
    Declined,     // "declined": the user answered No to the deletion question
    Failed,       // "failed": any other reason
};

std::string_view journalJobName(JournalJob job);
std::string_view journalOutcomeName(JournalOutcome outcome);
// A path as the journal writes it: "%", every control byte, DEL and every byte that is not part
// of a well-formed UTF-8 sequence become "%" and two upper-case hex digits, so that a line stays
// one line of valid UTF-8 and any URL decoder gives the name's bytes back.
std::string journalPathField(std::string_view path);
// ISO 8601 with the time's own offset, e.g. 2026-12-12T19:30:56+01:00.
std::string journalTimeField(const QDateTime& time);
// One whole line, ending in a line break.
std::string journalLine(const QDateTime& time, JournalJob job, JournalOutcome outcome,
                        uint64_t size, std::string_view windowsPath, std::string_view realPath);

// The local time without a time-zone lookup per line: the offset from UTC is looked up once
// and again only after a minute, so a change of summer time shows within a minute.
class LocalClock {
public:
    QDateTime now();

private:
    static constexpr std::chrono::minutes Refresh{1};
    int offset_ = 0;
    std::chrono::steady_clock::time_point readAt_{};
    bool known_ = false;
};

} // namespace platform
