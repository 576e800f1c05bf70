// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/headlessrun.h"

#include "app/signalcloser.h"
#include "core/drivelist.h"
#include "core/settingsstore.h"
#include "engine/journalrecorder.h"
#include "engine/pass.h"
#include "engine/passwindow.h"
#include "engine/purge.h"
#include "engine/settingsreader.h"
#include "platform/journal.h"

#include <exception>

namespace app {

namespace {

// Adds to the message that no drive is checked how to check one, as a run without a display
// cannot show the drive list.
class HintingBoxes : public ui::MessageBoxes {
public:
    HintingBoxes(ui::MessageBoxes& boxes, QString hint) : boxes_(boxes), hint_(std::move(hint)) {}
    void message(const QString& text) override {
        boxes_.message(text);
        if (text == scan::NoDrivesMessage())
            boxes_.message(hint_);
    }
    bool warningQuestion(const QString& text) override { return boxes_.warningQuestion(text); }
    bool informationQuestion(const QString& text) override {
        return boxes_.informationQuestion(text);
    }
    void closeOpenQuestion() override { boxes_.closeOpenQuestion(); }

private:
    ui::MessageBoxes& boxes_;
    QString hint_;
};

QString checkDriveHint(const QStringList& listed) {
    const QString drive = listed.isEmpty() ? QStringLiteral("C:") : listed.front();
    return QStringLiteral("to check drive ") + drive +
           QStringLiteral(", tick it in the window (ziruda with a display), or run: ziruda-reg "
                          "add 'HKCU\\Software\\VORK-Soft\\Ziruda' /v ") +
           drive + QStringLiteral(" /d 1 /f");
}

// The purge's messages as lines; in batch mode it asks nothing and shows no summary.
class PurgeLines : public purge::PurgeEvents {
public:
    explicit PurgeLines(ui::MessageBoxes& boxes) : boxes_(boxes) {}
    void message(const QString& text) override { boxes_.message(text); }
    bool purgeConfirmed(const std::string& tempPath) override {
        return boxes_.informationQuestion(purge::purgeQuestion(tempPath));
    }
    void purgeDone(const purge::PurgeTally&) override {}

private:
    ui::MessageBoxes& boxes_;
};

// No one hears a beep of a run without a display, and no address is opened.
class SilentBeeper : public platform::Beeper {
public:
    void beep() override {}
};

class NoShellOpener : public platform::ShellOpener {
public:
    bool open(const std::string&) override { return false; }
};

} // namespace

int runHeadless(ui::MessageBoxes& boxes, QStringList parameters) {
    SilentBeeper beeper;
    NoShellOpener shell;
    platform::Journal journal;
    ui::Services services{boxes,   beeper, shell, platform::DriveMap::load(), std::move(parameters),
                          &journal};
    HeadlessRun run(services);
    // A service manager ends a run with SIGTERM, a terminal with SIGINT.
    const SignalCloser closer([&run] { run.stop(); });
    run.run();
    return run.exitStatus(closer.signalNumber());
}

HeadlessRun::HeadlessRun(ui::Services& services)
    : services_(services), batch_(*this, services.parameters) {}

HeadlessRun::~HeadlessRun() {
    pass_.reset();
}

void HeadlessRun::run() {
    try {
        // One look at the store: when it cannot be used, its error is said once and the run
        // ends.
        settings::Settings store;
        settings::writeFirstRunDefaults(store);
        // Only the drives the window would list; a mark made for another folder than its
        // letter names now is not honoured.
        const QStringList listed = settings::listedDrives(services_.drives);
        for (const marks::DriveMark& mark : marks::readDriveMarks(store, services_.drives)) {
            const QString drive = QString(QLatin1Char(mark.letter)) + QLatin1Char(':');
            if (!listed.contains(drive))
                continue;
            marks_.push_back(mark);
            if (mark.state == marks::MarkState::Honoured)
                checked_ += drive.front();
        }
    } catch (const std::exception& error) {
        services_.boxes.message(QString::fromUtf8(error.what()));
        batch_.noteOutcome(false, false);
        return;
    }
    batch_.runSwitches();
}

void HeadlessRun::stop() {
    closing_ = true;
    if (pass_ && !pass_->finished()) {
        stoppedAPass_ = true;
        pass_->stopAndWait();
    }
}

int HeadlessRun::exitStatus(int signal) const {
    return exitStatusAfter(batch_.exitStatus(), batch_.cutShort() || stoppedAPass_, signal);
}

int HeadlessRun::skippedDrives() {
    return marks::reportSkipped(
        marks_,
        [this](const std::string& text) { services_.boxes.message(QString::fromStdString(text)); },
        services_.journal);
}

scan::RunningPass* HeadlessRun::startCleaningPass() {
    std::unique_ptr<scan::DeletionRecorder> recorder;
    if (services_.journal)
        recorder = std::make_unique<scan::JournalRecorder>(
            *services_.journal, platform::JournalJob::CleanBatch, services_.drives);
    hinting_ = std::make_unique<HintingBoxes>(
        services_.boxes, checkDriveHint(settings::listedDrives(services_.drives)));
    scan::PassView& view = *this;
    pass_ = std::make_unique<scan::RunningPass>(
        scan::PassMode{1, true}, state_, view,
        scan::PassContext{services_.drives,
                          std::make_unique<scan::StoreSettings>(),
                          *hinting_,
                          services_.beeper,
                          std::move(recorder),
                          {}});
    return pass_.get();
}

void HeadlessRun::releasePass() {
    pass_.reset();
}

purge::PurgeOutcome HeadlessRun::purgeTempFolder() {
    std::unique_ptr<scan::JournalRecorder> recorder;
    if (services_.journal)
        recorder = std::make_unique<scan::JournalRecorder>(
            *services_.journal, platform::JournalJob::PurgeBatch, services_.drives);
    PurgeLines events(services_.boxes);
    scan::StoreSettings settings;
    return purge::emptyTempFolder(services_.drives, settings, true, events, recorder.get());
}

} // namespace app
