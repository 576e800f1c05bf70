// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The search and cleaning pass: one run over all checked drives on a worker thread, ending
// with the totals section.

#include "engine/passevents.h"
#include "engine/passstate.h"
#include "engine/settingsreader.h"
#include "platform/drives.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace scan {

// The phrase after a file count in the totals, from the count as it is printed (" 5").
QString meshok(const QString& count);
// The ending of "каталог" for a number of folders.
QString folderEnding(uint64_t folders);
// The totals section for the drives of a pass, line by line.
QStringList totalsSection(int killMode, const QString& driveLetters,
                          const std::array<DriveTallyRecord, 26>& tally, int64_t passFoundTotal);
// The three lines of a stopped pass's banner.
QStringList stopBanner();

// "каталог" with the ending for a number of folders, in the user's language.
QString folderWord(uint64_t folders);
// The messages of a pass that cannot start, and the stop question, in the user's language.
QString NoMasksMessage();
QString NoDrivesMessage();
QString StopQuestion();

// One search or cleaning pass over the checked drives, from reading the settings to the
// totals. It runs on whatever thread calls RunPass, reads the settings through `settings` on
// that thread (ConfirmEach, the mask list, then SReport) and tells everything through `events`.
class PassEngine {
public:
    // `beforeFolderRead` is a test seam that runs as each subfolder is about to be read.
    PassEngine(PassMode mode, PassState& state, const platform::DriveMap& drives,
               SettingsReader& settings, PassEvents& events, PassControl& control,
               DeletionRecorder* recorder = nullptr, std::function<void()> beforeFolderRead = {});

    // A stop, a settings error or an unexpected failure ends the pass without a word.
    PassResult RunPass();

private:
    PassResult run();

    const PassMode mode_;
    PassState& state_;
    const platform::DriveMap& drives_;
    SettingsReader& settings_;
    PassEvents& events_;
    PassControl& control_;
    DeletionRecorder* recorder_;
    std::function<void()> beforeFolderRead_;
    uint64_t failures_ = 0;
};

// The worker thread of one pass; it only runs the pass. Its owner waits for it.
class TMyThread : public QThread {
    Q_OBJECT
public:
    explicit TMyThread(PassEngine& engine, QObject* parent = nullptr);
    ~TMyThread() override;
    // Valid once the thread has finished.
    PassResult result() const { return result_; }

signals:
    // From the worker, as its last act.
    void workerDone();

protected:
    void run() override;

private:
    PassEngine& engine_;
    PassResult result_;
};

} // namespace scan
