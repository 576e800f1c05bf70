// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What the engine tells about a pass as it runs, and what it asks. Every call comes from the
// thread that runs the pass, in the order things happen; the window implements it by handing
// each call to its own thread, tests by recording them.

#include "platform/fileops.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

namespace scan {

enum class FileOutcome { Found, Deleted, Declined, Failed };

class PassEvents {
public:
    virtual ~PassEvents() = default;
    // A plain message; returns once the user has dismissed it.
    virtual void message(const QString& text) = 0;
    // The pass gave up before walking anything: the window is idle again.
    virtual void passAbandoned() = 0;
    // The names of all masks, checked or not, in list order.
    virtual void masksRead(const QStringList& names) = 0;
    // Whether the report follows its last line during this pass.
    virtual void reportFollowing(bool follow) = 0;
    // The letters of the checked drives, in list order ("CE").
    virtual QString checkedDrives() = 0;
    virtual void drivesLocked(bool locked) = 0;
    // The folder being scanned, without its trailing backslash.
    virtual void folderEntered(const std::string& folder) = 0;
    // A hit: its report row is opened before anything is asked or deleted.
    virtual void fileListed() = 0;
    // The deletion question; true only for Yes.
    virtual bool deletionConfirmed(const std::string& path) = 0;
    virtual void fileHandled(FileOutcome outcome, const std::string& path) = 0;
    // A drive is done: the status line is cleared.
    virtual void driveDone() = 0;
    // The totals section, followed by the report's tail and a beep.
    virtual void passTotals(const QStringList& lines) = 0;
};

// Where a cleaning pass or a purge records every file it deleted and every one it kept.
class DeletionRecorder {
public:
    virtual ~DeletionRecorder() = default;
    // `status` is Deleted or why the file stayed; `declined` when the user said No.
    virtual void record(platform::DeleteStatus status, bool declined, uint64_t size,
                        const std::string& windowsPath) = 0;
    // Called right before a file is deleted, so that a record of the deletion is kept even if
    // the process is killed before record() is reached.
    virtual void deleting(uint64_t size, const std::string& windowsPath) = 0;
    // A folder's files are done.
    virtual void folderDone() = 0;
};

// The worker's side of pause and stop.
struct PassStopped {};
class PassControl {
public:
    virtual ~PassControl() = default;
    // Parks while the pass is paused; throws PassStopped once it is stopped.
    virtual void checkpoint() = 0;
};

} // namespace scan
