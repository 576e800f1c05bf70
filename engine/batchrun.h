// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The command line's switch loop and the batch jobs it starts ("-?", "-E", "-T"), with the
// exit status they earn. It holds no widget: it asks its host (the main window, or the
// window-less stand-in of a run without a display) for what it needs.

#include "engine/purge.h"

#include <QStringList>

namespace scan {
class RunningPass;
}

namespace app {

// What a batch run asks of the window it runs in.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    // "-?": the help window, shown modally.
    virtual void showHelpWindow() = 0;
    // Batch mode from here on; `cleaning`: the report's parts are hidden as well. The window
    // is minimised.
    virtual void enterBatchMode(bool cleaning) = 0;
    // Tells (and journals) every checked letter whose mark was made for another folder than
    // the letter names now, or whose root is refused; returns how many. They stay uncleaned.
    virtual int skippedDrives() = 0;
    // A cleaning pass started as the menu's "Очистка" starts it; null when none started.
    virtual scan::RunningPass* startCleaningPass() = 0;
    // The pass startCleaningPass returned is over and let go.
    virtual void releasePass() = 0;
    // The purge command, recorded in the journal.
    virtual purge::PurgeOutcome purgeTempFolder() = 0;
    // The window is closing or closed (Exit, a signal): no further switch runs.
    virtual bool closing() const = 0;
    // Asks the window to close once the current handler has returned.
    virtual void requestClose() = 0;
};

class BatchRun {
public:
    BatchRun(BatchHost& host, QStringList parameters);

    // "-E" or "-T" is among the parameters.
    bool isBatch() const { return batch_; }
    // The switch loop, from the first parameter to the last; the window is asked to close
    // afterwards when a batch job ran. Parameters that are no switch are passed over.
    void runSwitches();
    // A batch job's end counts into the exit status: 2 when it could not run, 1 when
    // something could not be deleted or removed.
    void noteOutcome(bool ran, bool somethingFailed);
    // 0 when every job ran and nothing failed, 1 when something could not be deleted or
    // removed, 2 when a job could not run at all.
    int exitStatus() const { return status_; }
    // A batch job was stopped part-way, or left undone because the window closed first.
    bool cutShort() const { return cutShort_ || (batch_ && !completed_); }

private:
    // "-E": a cleaning pass over the checked drives, waited for.
    void runBatchClean();
    // "-T": the purge command in batch mode.
    void runBatchPurge();

    BatchHost& host_;
    QStringList parameters_;
    bool batch_ = false;
    bool completed_ = false;
    bool cutShort_ = false;
    int status_ = 0;
};

} // namespace app
