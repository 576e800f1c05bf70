// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The deletion journal: one line for every file a cleaning pass or a purge deleted or failed to
// delete, appended to $XDG_STATE_HOME/ziruda/journal.tsv (~/.local/state/ziruda/ by default),
// so that an unattended run leaves a record of what it removed. The columns and escapes are
// described in journalline.h and in ziruda(1).
//
// Whole lines only. Every write is of whole lines; one cut short (a full disk, a size limit) is
// finished or, when it cannot be, cut back to its last whole line. A run that finds the file
// not ending in a line break (a run killed in the middle of a write) cuts the torn line off
// before writing: such a line never records a deletion, since a file is deleted only after its
// line was written.
//
// Before a deletion. A file about to be deleted gets a "deleting" line, written to the kernel
// with everything noted before it before the file is deleted, so a record of every deletion
// survives the program being killed (not a power cut: nothing is synced). Its outcome line
// ("deleted", or why it stayed) follows with the next write: at the next deletion, the end of
// a folder, or when the journal ends. A "deleting" line with no later line for the same path
// means the run ended during that deletion, and the file may or may not be gone.
//
// Rotation. When a run first writes and the file is past 4 MiB, it becomes journal.1.tsv
// (replacing an older one) and a new file is started; a running run never rotates, so the
// current file always holds every line of the runs since the last rotation, the oldest of them
// possibly in journal.1.tsv. A run does not rotate while another one is writing the file.
//
// Where. The folder is opened and made from descriptors (see ownfolder.h): never through a
// link of another user, and only when it belongs to the effective user; the file is opened
// without following a link and must be the user's own regular file.
//
// A journal that cannot be opened or written turns itself off for the rest of the run and says
// so in one line on standard error; it never throws and never stops or changes a pass. A file
// size limit (ulimit -f) makes it unwritable; it does not end the program.

#include "platform/journalline.h"
#include "platform/linesink.h"
#include "platform/unique_handles.h"

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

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

    // Notes one file, timed now; it is written at the next write. Safe from any thread.
    void record(JournalJob job, JournalOutcome outcome, uint64_t size, std::string_view windowsPath,
                std::string_view realPath) noexcept;
    // Notes that a file is about to be deleted and writes it, with every line noted before it,
    // before returning.
    void recordDeleting(JournalJob job, uint64_t size, std::string_view windowsPath,
                        std::string_view realPath) noexcept;
    // Appends the noted lines to the file.
    void flush() noexcept;
    // False once the journal has turned itself off for this run.
    bool enabled() const;

    std::string filePath() const { return folder_ + "/" + FileName; }
    std::string rotatedPath() const { return folder_ + "/" + RotatedName; }

private:
    static constexpr const char* FileName = "journal.tsv";
    static constexpr const char* RotatedName = "journal.1.tsv";

    void note(JournalJob job, JournalOutcome outcome, uint64_t size, std::string_view windowsPath,
              std::string_view realPath);
    void writeOut();
    bool openFile();
    bool openCurrent(int folderFd);
    void turnOff(const std::string& why);

    const std::string folder_;
    Clock clock_;
    const LineSink errors_;
    mutable std::mutex mutex_;
    std::string pending_;
    UniqueFd file_;
    bool off_ = false;
};

} // namespace platform
