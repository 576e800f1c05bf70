// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// A pass as the main window runs it: the engine on its worker thread, its events carried to
// the window through the gate, and the owner that stops the worker and waits for it.

#include "engine/pass.h"
#include "engine/passevents.h"
#include "engine/passgate.h"
#include "engine/passstate.h"
#include "engine/settingsreader.h"
#include "platform/drives.h"
#include "platform/services.h"

#include <QObject>
#include <QString>
#include <memory>

namespace ui {
class MessageBoxes;
}

namespace scan {

class PassView;

// The deletion question for a file.
QString deletionQuestion(const std::string& path);

// Hands every event of the engine to the window, in order, through the gate.
class PassWindowEvents : public PassEvents {
public:
    PassWindowEvents(PassGate& gate, PassView& view, ui::MessageBoxes& boxes,
                     platform::Beeper& beeper);

    void message(const QString& text) override;
    void passAbandoned() override;
    void masksRead(const QStringList& names) override;
    void reportFollowing(bool follow) override;
    QString checkedDrives() override;
    void drivesLocked(bool locked) override;
    void folderEntered(const std::string& folder) override;
    void fileListed() override;
    bool deletionConfirmed(const std::string& path) override;
    void fileHandled(FileOutcome outcome, const std::string& path) override;
    void driveDone() override;
    void passTotals(const QStringList& lines) override;

private:
    PassGate& gate_;
    PassView& view_;
    ui::MessageBoxes& boxes_;
    platform::Beeper& beeper_;
};

// What a pass works with besides the window.
struct PassContext {
    platform::DriveMap drives;
    std::unique_ptr<SettingsReader> settings; // read on the worker

    ui::MessageBoxes& boxes;
    platform::Beeper& beeper;
    std::unique_ptr<DeletionRecorder> recorder; // none for a search
    std::function<void()> beforeFolderRead;     // a test seam on the worker
};

// One running pass, owned by the window. It starts at once; destroying it stops the pass and
// waits for the worker.
class RunningPass : public QObject {
    Q_OBJECT
public:
    RunningPass(PassMode mode, PassState& state, PassView& view, PassContext context,
                QObject* parent = nullptr);
    ~RunningPass() override;

    PassGate& gate() { return gate_; }
    // The worker has ended.
    bool finished() const { return finished_; }
    // Valid once finished.
    PassResult result() const { return thread_.result(); }
    // Stops the pass where it stands, lets a deletion in progress finish and waits for the
    // worker. Nothing is deleted or shown by the pass afterwards.
    void stopAndWait();

signals:
    // On the user-interface thread, after everything the pass asked of the window was done.
    // `stopped` tells that the pass was stopped (the stop command already returned the
    // window to idle).
    void passEnded(bool stopped);

private:
    void workerFinished();

    PassContext context_;
    PassGate gate_;
    PassWindowEvents events_;
    PassEngine engine_;
    TMyThread thread_;
    bool finished_ = false;
};

} // namespace scan
