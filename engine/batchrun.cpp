// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/batchrun.h"

#include "core/switches.h"
#include "engine/passwindow.h"

#include <QEventLoop>
#include <QPointer>
#include <algorithm>

namespace app {

BatchRun::BatchRun(BatchHost& host, QStringList parameters)
    : host_(host), parameters_(std::move(parameters)), batch_(hasBatchSwitch(parameters_)) {}

void BatchRun::runSwitches() {
    bool done = false;
    for (const QString& parameter : parameters_) {
        // A closed window (Exit, a signal) ends the run: what is left stays undone.
        if (host_.closing())
            return;
        switch (switchLetter(parameter).unicode()) {
        case u'?':
            host_.showHelpWindow();
            break;
        case u'E':
            runBatchClean();
            done = true;
            break;
        case u'T':
            runBatchPurge();
            done = true;
            break;
        default:
            break;
        }
    }
    completed_ = !host_.closing();
    // Asked once all parameters have run, and queued, so that it comes after this handler has
    // returned: a close arriving during a later switch's cleaning pass would stop that pass.
    if (done)
        host_.requestClose();
}

void BatchRun::runBatchClean() {
    host_.enterBatchMode(true);
    // A letter checked for another folder is a failure of the run even when no pass runs.
    const bool skipped = host_.skippedDrives() > 0;
    const QPointer<scan::RunningPass> pass = host_.startCleaningPass();
    if (!pass) {
        noteOutcome(false, skipped);
        return;
    }
    // The worker hands every change of the window to this thread and waits for it, so the
    // wait must keep carrying those out, and the end notification with them.
    if (!pass->finished()) {
        QEventLoop wait;
        QObject::connect(pass, &scan::RunningPass::passEnded, &wait, &QEventLoop::quit);
        QObject::connect(pass, &QObject::destroyed, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!pass) {
        cutShort_ = true;
        return;
    }
    const scan::PassResult result = pass->result();
    cutShort_ = cutShort_ || result.end == scan::PassResult::End::Stopped;
    noteOutcome(result.end != scan::PassResult::End::NotRun, result.failures > 0 || skipped);
    host_.releasePass(); // over and done with before the next switch
}

void BatchRun::runBatchPurge() {
    host_.enterBatchMode(false);
    const purge::PurgeOutcome outcome = host_.purgeTempFolder();
    noteOutcome(outcome.end != purge::PurgeOutcome::End::Refused,
                outcome.tally.filesNotDeleted > 0 || outcome.tally.foldersNotRemoved > 0);
}

void BatchRun::noteOutcome(bool ran, bool somethingFailed) {
    status_ = std::max(status_, !ran ? 2 : somethingFailed ? 1 : 0);
}

} // namespace app
