// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// A batch run without a display: the switches run without the main window, so that nothing is
// built or drawn that no one could see. The drives and their marks are read as the window
// reads them, and the jobs run as they run from the window in batch mode.

#include "core/drivemarks.h"
#include "core/services.h"
#include "engine/batchrun.h"
#include "engine/passstate.h"
#include "engine/passview.h"

#include <QString>
#include <memory>
#include <vector>

namespace app {

// The whole batch run without a display, on the running application (whose general error
// handler speaks through `boxes` too): the switches in `parameters` run, a signal stops them.
// Returns the exit status.
int runHeadless(ui::MessageBoxes& boxes, QStringList parameters);

// The report of a pass no one sees: the pass writes into it, nothing is kept.
class UnseenReport : public scan::PassReport {
public:
    void AppendReportLine(const QString&) override {}
    void OpenReportRow() override {}
    void FillLastReportRow(const QString&) override {}
    void FollowReportTail() override {}
    void setFollowReport(bool) override {}
    void WidenReportColumn(int) override {}
    void ShowScanFolder(const QString&) override {}
    void ClearStatusLine() override {}
};

class HeadlessRun : private BatchHost, private scan::PassView {
public:
    // `services.boxes` are the lines on standard error of a run without a display.
    explicit HeadlessRun(ui::Services& services);
    ~HeadlessRun() override;
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // The first start's defaults, the drive marks, then the switch loop. Returns when the jobs
    // are done, or when stop() ended them.
    void run();
    // A signal: the running pass stops where it stands (the deletion in progress finishes),
    // and no further switch runs.
    void stop();
    // The exit status of the run, which `signal` (0: none) may have ended.
    int exitStatus(int signal) const;

private:
    // BatchHost
    void showHelpWindow() override {}
    void enterBatchMode(bool) override {}
    int skippedDrives() override;
    scan::RunningPass* startCleaningPass() override;
    void releasePass() override;
    purge::PurgeOutcome purgeTempFolder() override;
    bool closing() const override { return closing_; }
    void requestClose() override {}

    // PassView: nothing is shown; only the checked letters count.
    scan::PassReport& report() override { return report_; }
    void SetBusyState() override {}
    void SetIdleState() override {}
    QString checkedDriveLetters() const override { return checked_; }
    void setDriveListEnabled(bool) override {}
    void setMaskScratch(const QStringList&) override {}

    ui::Services& services_;
    BatchRun batch_;
    // The marks of the listed drives, read once.
    std::vector<marks::DriveMark> marks_;
    QString checked_;
    scan::PassState state_;
    // The boxes the pass speaks through; they outlive it.
    std::unique_ptr<ui::MessageBoxes> hinting_;
    std::unique_ptr<scan::RunningPass> pass_;
    bool closing_ = false;
    bool stoppedAPass_ = false;
    UnseenReport report_;
};

} // namespace app
