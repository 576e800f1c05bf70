// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The deletion journal: one line for every file a cleaning pass or a purge deleted or failed to
// delete, appended to $XDG_STATE_HOME/ziruda/journal.tsv (~/.local/state/ziruda/ by default),
// so that an unattended run leaves a record of what it removed.
//
// A line holds six fields separated by tabs:
//   time      ISO 8601 local time with its offset, e.g. 2026-12-12T19:30:56+01:00
//   job       clean-batch, clean-interactive, purge-batch or purge-interactive
//   outcome   deleted, or why the file was kept (see JournalOutcome)
//   size      in bytes
//   path      the Windows-form path, e.g. C:\dir\file.bak
//   real      the real (POSIX) path, e.g. /srv/data/dir/file.bak
// In the paths, "%", every control character (tab and line breaks among them) and DEL are
// written as "%" and two upper-case hex digits ("%09" for a tab, "%25" for "%"), so that a line
// stays a line and any URL decoder gives the name back; other bytes are written unchanged.
//
// Lines are kept in memory and appended (O_APPEND) at each flush(), which the engine calls at
// the end of every folder, and when the journal is destroyed. When the file is past 4 MiB at a
// flush it becomes journal.1.tsv (replacing an older one) and a new file is started.
//
// A journal that cannot be opened or written turns itself off for the rest of the run and says
// so in one line on standard error; it never throws and never stops or changes a pass.

#include "platform/fsutil.h"
#include "platform/linesink.h"

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// Which job deleted, and whether it ran unattended (a batch switch) or from the window.
enum class JournalJob { CleanInteractive, CleanBatch, PurgeInteractive, PurgeBatch };

// What became of a file.
enum class JournalOutcome {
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
// A path as the journal writes it (see the escapes above).
std::string journalPathField(std::string_view path);

class Journal {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr uint64_t RotateAfterBytes = 4u << 20;

    // $XDG_STATE_HOME/ziruda when XDG_STATE_HOME is an absolute path, else
    // $HOME/.local/state/ziruda; empty when no home folder is known.
    static std::string defaultFolder();

    // Nothing is opened or created until there is a line to write. `clock` defaults to the
    // local time, `errors` to standard error.
    explicit Journal(std::string folder = defaultFolder(), Clock clock = {}, LineSink errors = {});
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Notes one file, timed now; it is written at the next flush. Safe from any thread.
    void record(JournalJob job, JournalOutcome outcome, uint64_t size, std::string_view windowsPath,
                std::string_view realPath) noexcept;
    // Appends the noted lines to the file.
    void flush() noexcept;
    // False once the journal has turned itself off for this run.
    bool enabled() const;

    std::string filePath() const { return folder_ + "/journal.tsv"; }
    std::string rotatedPath() const { return folder_ + "/journal.1.tsv"; }

private:
    void writeOut();
    bool openFile();
    void rotateIfFull();
    void turnOff(const std::string& why);

    const std::string folder_;
    const Clock clock_;
    const LineSink errors_;
    mutable std::mutex mutex_;
    std::string pending_;
    fsutil::UniqueFd file_;
    bool off_ = false;
};

} // namespace platform
