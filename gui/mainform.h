// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The main window: toolbar, menu, drive list, report grid and status line, and the wiring of
// every command of the program.

#include "core/services.h"
#include "engine/batchrun.h"
#include "engine/journalrecorder.h"
#include "engine/passstate.h"
#include "engine/passview.h"
#include "engine/passwindow.h"
#include "gui/purge.h"
#include "gui/reportlog.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTableView;
class QToolButton;

namespace scan {
class ReportModel;
}

namespace app {

class TForm1 : public QMainWindow, public scan::PassView, private BatchHost {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 530;
    static constexpr int ClientHeight = 257;

    explicit TForm1(ui::Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // Handlers, named after the control and the event.
    void FormCreate();
    void FormActivate();
    void CheckListBox1ClickCheck();
    void N2Click();
    void N3Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton11Click();
    void N9Click();
    void SpeedButton1Click();
    void N7Click();
    void N8Click();
    void N5Click();
    void SpeedButton3Click();
    // Creates the help window, shows it modally and destroys it.
    void ShowHelpWindow();

    // While a pass runs: cleaning, purge and exit disabled, stop enabled.
    void SetBusyState() override;
    // After a pass: the reverse, and the drive list enabled again. Menu items are untouched.
    void SetIdleState() override;

    scan::ReportLog& report() override { return *report_; }
    QString checkedDriveLetters() const override;
    void setDriveListEnabled(bool enabled) override;
    void setMaskScratch(const QStringList& names) override;

    // The running pass, until its end notification has run.
    scan::RunningPass* runningPass() const { return pass_.get(); }
    ui::Services& services() { return services_; }
    scan::PassState& passState() { return Pass; }
    // Set by the batch switches: passes and the purge run without report and questions.
    void setBatchMode(bool on) { BatchMode = on; }
    bool batchMode() const { return BatchMode; }
    // A test seam: runs on a pass's worker as each subfolder is about to be read.
    void setPassFolderSeam(std::function<void()> seam) { passFolderSeam_ = std::move(seam); }
    // What a batch run ended with: 0 when its job ran and nothing failed, 1 when something
    // could not be deleted or removed, 2 when the job could not run at all.
    int batchExitStatus() const { return batch_.exitStatus(); }
    // The command line's switches as this window runs them.
    const BatchRun& batchRun() const { return batch_; }
    // A close (Exit, a signal) stopped a pass that was still running.
    bool closeStoppedAPass() const { return closeStoppedAPass_; }

protected:
    void changeEvent(QEvent* event) override;
    // A close (Exit, Alt+X, the window's button, a signal) stops a running pass, lets the
    // deletion in progress finish and waits for the worker before the window goes.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createMenu();
    // `key` is the key that reaches the same command; the accessible description names it.
    QToolButton* addToolButton(const char* name, const QString& hint, const QIcon& icon,
                               void (TForm1::*handler)(), const QKeySequence& key);
    void addBevel(const char* name);
    // Runs a handler that can fail through the one guard (gui/guard.h), so that its error is
    // shown and never leaves through the toolkit's event dispatch.
    void runGuarded(void (TForm1::*handler)());
    void startPass(int killMode);
    void restoreDriveMarks();
    // What the batch run asks of the window.
    void showHelpWindow() override { ShowHelpWindow(); }
    void enterBatchMode(bool cleaning) override;
    scan::RunningPass* startCleaningPass() override;
    void releasePass() override { pass_.reset(); }
    // Tells every checked letter the cleaning pass skips; returns how many.
    int skippedDrives() override;
    // The purge command, recorded in the journal.
    purge::PurgeOutcome purgeTempFolder() override;
    bool closing() const override { return closing_; }
    void requestClose() override;
    // What records a cleaning pass's or a purge's deletions, as this run's job; none without
    // a journal.
    std::unique_ptr<scan::JournalRecorder> journalRecorder(bool purge) const;

    ui::Services& services_;
    bool activated_ = false;
    static constexpr int ActivationGraceMs = 1000;

    QFrame* ControlBar1 = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton11 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Image1 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QTableView* StringGrid1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N5 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;

    scan::ReportModel* reportModel_ = nullptr;
    std::unique_ptr<scan::ReportLog> report_;
    bool BatchMode = false;
    scan::PassState Pass;
    std::unique_ptr<scan::RunningPass> pass_;
    BatchRun batch_;
    bool closing_ = false;
    bool closeStoppedAPass_ = false;
    bool settingsFailedAtCreate_ = false;
    std::function<void()> passFolderSeam_;
};

} // namespace app
