// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/passwindow.h"

#include "core/messageboxes.h"
#include "engine/passview.h"
#include "platform/casefold.h"

#include <QCoreApplication>

namespace scan {

namespace {

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// What a report line says happened to its file.
QString reportPrefix(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::Deleted:
        return QCoreApplication::translate("Pass", "Удаляю: ");
    case FileOutcome::Failed:
        return QCoreApplication::translate("Pass", "Ошибка удаления: ");
    case FileOutcome::Found:
    case FileOutcome::Declined:
        break;
    }
    return QCoreApplication::translate("Pass", "Нашел: ");
}

} // namespace

QString deletionQuestion(const std::string& path) {
    return QCoreApplication::translate("Pass", "Вы хотите удалить файл\n\r\"%1\"?").arg(text(path));
}

// Queued updates outlive nothing they point to: the window, the boxes and the beeper outlive
// every pass.
PassWindowEvents::PassWindowEvents(PassGate& gate, PassView& view, ui::MessageBoxes& boxes,
                                   platform::Beeper& beeper)
    : gate_(gate), view_(view), boxes_(boxes), beeper_(beeper) {}

void PassWindowEvents::message(const QString& text) {
    gate_.call([this, text] { boxes_.message(text); });
}

void PassWindowEvents::passAbandoned() {
    gate_.post([view = &view_] { view->SetIdleState(); });
}

void PassWindowEvents::masksRead(const QStringList& names) {
    gate_.post([view = &view_, names] { view->setMaskScratch(names); });
}

void PassWindowEvents::reportFollowing(bool follow) {
    gate_.post([view = &view_, follow] { view->report().setFollowReport(follow); });
}

QString PassWindowEvents::checkedDrives() {
    return gate_.callFor<QString>([this] { return view_.checkedDriveLetters(); });
}

void PassWindowEvents::drivesLocked(bool locked) {
    gate_.post([view = &view_, locked] { view->setDriveListEnabled(!locked); });
}

void PassWindowEvents::folderEntered(const std::string& folder) {
    gate_.postFolder(
        [view = &view_](const QString& shown) { view->report().ShowScanFolder(shown); },
        text(folder));
}

void PassWindowEvents::fileListed() {
    gate_.post([view = &view_] { view->report().OpenReportRow(); });
}

bool PassWindowEvents::deletionConfirmed(const std::string& path) {
    // By value: a stop may release this thread while the box is still open.
    return gate_.callFor<bool>(
        [this, question = deletionQuestion(path)] { return boxes_.warningQuestion(question); });
}

void PassWindowEvents::fileHandled(FileOutcome outcome, const std::string& path) {
    const QString line = reportPrefix(outcome) + text(path);
    const int length = static_cast<int>(platform::codePointCount(path));
    const bool widen = outcome != FileOutcome::Failed;
    gate_.post([view = &view_, line, length, widen] {
        PassReport& log = view->report();
        log.FillLastReportRow(line);
        if (widen)
            log.WidenReportColumn(length);
        log.FollowReportTail();
    });
}

void PassWindowEvents::driveDone() {
    gate_.post([view = &view_] { view->report().ClearStatusLine(); });
}

void PassWindowEvents::passTotals(const QStringList& lines) {
    gate_.post([view = &view_, beeper = &beeper_, lines] {
        PassReport& log = view->report();
        for (const QString& line : lines)
            log.AppendReportLine(line);
        log.FollowReportTail();
        beeper->beep();
    });
}

RunningPass::RunningPass(PassMode mode, PassState& state, PassView& view, PassContext context,
                         QObject* parent)
    : QObject(parent), context_(std::move(context)),
      events_(gate_, view, context_.boxes, context_.beeper),
      engine_(mode, state, context_.drives, *context_.settings, events_, gate_,
              context_.recorder.get(), context_.beforeFolderRead),
      thread_(engine_) {
    connect(&thread_, &TMyThread::workerDone, this, &RunningPass::workerFinished,
            Qt::QueuedConnection);
    thread_.start();
}

RunningPass::~RunningPass() {
    if (!finished_)
        stopAndWait();
}

void RunningPass::stopAndWait() {
    gate_.stop();
    // After a stop the worker never waits for this thread, so waiting here cannot deadlock.
    thread_.wait();
    finished_ = true;
}

void RunningPass::workerFinished() {
    thread_.wait();
    finished_ = true;
    // Whatever the worker queued last reaches the window before the pass counts as ended.
    const bool stopped = gate_.isStopped();
    if (!stopped)
        gate_.flush();
    emit passEnded(stopped);
}

} // namespace scan
