/*
 * Runs one search or clean pass on a worker thread and builds the plain-text totals that end it.
 * The constructor wires the end notification and starts the thread; run calls RunPass, which reads
 * the settings, fills the shared Pass state, has a Walker process each checked drive in turn,
 * records a tally per drive and posts the totals. Every touch of the window goes through gate_:
 * post for updates that need no answer, call or callFor when the worker must wait for one. The
 * thread deletes itself once its end notification has run.
 */
#include "scan/pass.h"

#include "platform/services.h"
#include "scan/passview.h"
#include "scan/reportlog.h"
#include "scan/walker.h"
#include "settings/settingsstore.h"
#include "ui/messageboxes.h"

namespace scan {

namespace {

// The numbers whose Russian noun ending does not follow their last digit; 111 is not in this
// range.
bool teen(uint64_t n) {
    return n >= 11 && n <= 19;
}

} // namespace

// The number is parsed from the trimmed text, but the ending is chosen by the last character of
// the padded text: "12" is a teen and gets "ков", " 3" gets "ка ", "21" gets "ок ".
QString meshok(const QString& count) {
    const uint64_t n = count.trimmed().toULongLong();
    QString ending = QStringLiteral("ков");
    if (!teen(n) && !count.isEmpty()) {
        const QChar last = count.back();
        if (last == u'1')
            ending = QStringLiteral("ок ");
        else if (last == u'2' || last == u'3' || last == u'4')
            ending = QStringLiteral("ка ");
    }
    return QStringLiteral(" меш") + ending + QStringLiteral(" мусора.");
}

// Teens first, then the last digit: 1 or 21 give no ending, 3 gives "а", 0, 5 or 12 give "ов".
QString folderEnding(uint64_t folders) {
    if (teen(folders))
        return QStringLiteral("ов");
    switch (folders % 10) {
    case 1:
        return QString();
    case 2:
    case 3:
    case 4:
        return QStringLiteral("а");
    default:
        return QStringLiteral("ов");
    }
}

// killMode 1 labels files as removed, any other value as found; each drive gets a folder line and
// a files-and-size line.
QStringList totalsSection(int killMode, const QString& driveLetters,
                          const std::array<DriveTallyRecord, 26>& tally, int64_t passFoundTotal) {
    QStringList lines;
    lines << QString(27, u'=') + QStringLiteral(" И Т О Г И ") + QString(40, u'=');
    const QString label = killMode == 1 ? QStringLiteral("Убрал: ") : QStringLiteral("Нашел: ");
    for (const QChar letter : driveLetters) {
        // The letters must be uppercase A to Z, or this index leaves the 26-entry array.
        const DriveTallyRecord& record = tally[letter.unicode() - u'A'];
        lines << QStringLiteral("-=[Диск ") + letter + QStringLiteral("]=- Прошел: ") +
                     QString::number(record.Folders) + QStringLiteral(" каталог") +
                     folderEnding(record.Folders);
        // Padded to at least two characters, so 5 prints as " 5"; meshok reads this same padded
        // text.
        const QString files = QStringLiteral("%1").arg(record.Files, 2);
        lines << QString(13, u' ') + label + files + meshok(files) + QStringLiteral("  Размер: ") +
                     QString::number(record.Bytes / 1024) + QStringLiteral(" Kb");
    }
    lines << QString(78, u'=');
    // The call to clean shows only after a search (mode 0) that found something on at least one
    // drive.
    if (killMode == 0 && passFoundTotal != 0)
        lines << QString(16, u' ') + QStringLiteral("-!!!- Вызовите уборку -!!!-");
    return lines;
}

QStringList stopBanner() {
    return {QString(66, u'='),
            QString(21, u'=') + QStringLiteral(" ПРЕРВАНО ПОЛЬЗОВАТЕЛЕМ ") + QString(21, u'='),
            QString(66, u'=')};
}

TMyThread::TMyThread(int killMode, PassView& view, PassContext context, QObject* parent)
    : QThread(parent), view_(view), context_(std::move(context)) {
    Pass.KillMode = killMode;
    // Runs on the thread that owns this object, not the worker, so flushing the gate and emitting
    // passEnded reach the window safely.
    connect(this, &QThread::finished, this, [this] {
        // Whatever the worker queued last reaches the window before the pass counts as ended.
        const bool stopped = gate_.isStopped();
        if (!stopped)
            gate_.flush();
        emit passEnded(stopped);
        deleteLater();
    });
    // Started last, so view_, context_ and gate_ are fully built before run can use them.
    start();
}

TMyThread::~TMyThread() {
    // finished has been emitted by the time deleteLater frees the object, so this wait returns at
    // once; it only guards other destruction.
    wait();
}

void TMyThread::run() {
    try {
        RunPass();
    } catch (...) {
        // A stop, a settings error or an unexpected failure ends the pass without a word; the
        // end notification still returns the window to idle.
    }
    // Tells the gate the worker is gone, so a pause requested now does not wait for a checkpoint
    // that will never come.
    gate_.workerFinished();
}

void TMyThread::RunPass() {
    PassState& state = Pass;
    gate_.post([this] { view_.report().ClearReport(); });
    gate_.post([this] { view_.SetBusyState(); });

    settings::Settings store;
    state.ConfirmKill = store.readBool("", "ConfirmEach", false);
    std::vector<settings::MaskEntry> masks;
    const int count = settings::readMaskList(store, masks);
    // Slot 0 stays unused; a mask left unchecked keeps an empty string, which the walker's search
    // skips.
    state.MaskArray.assign(count + 1, std::string());
    if (count == 0) {
        gate_.call([this] { context_.boxes.message(NoMasksMessage); });
        store.close();
        gate_.post([this] { view_.SetIdleState(); });
        return;
    }
    QStringList names;
    for (const auto& mask : masks)
        names << QString::fromStdString(mask.mask);
    gate_.post([this, names] { view_.setMaskScratch(names); });
    for (int i = 0; i < count; ++i) {
        if (masks[i].checked)
            state.MaskArray[i + 1] = masks[i].mask;
    }

    state.FoundCount = 0;
    FollowReport = BatchMode ? false : store.readBool("", "SReport", true);
    // The checked drives are read from the controls, so the worker waits for the interface thread
    // to answer.
    const QString letters = gate_.callFor<QString>([this] { return view_.checkedDriveLetters(); });
    if (letters.isEmpty()) {
        gate_.call([this] { context_.boxes.message(NoDrivesMessage); });
        store.close();
        return;
    }

    int64_t passFoundTotal = 0;
    state.TotalBytes = 0;
    gate_.post([this] { view_.setDriveListEnabled(false); });
    Walker walker(context_.drives, state, gate_, view_, context_.boxes);
    for (const QChar letter : letters) {
        // A stop between drives unwinds here, before the next drive's state is touched.
        gate_.checkpoint();
        state.CurrentDrive = static_cast<char>(letter.unicode());
        state.CurrentDir = std::string(1, state.CurrentDrive) + ":";
        walker.Process();
        // Files and folders are per drive because Process resets them, but TotalBytes is reset
        // only once per pass, so Bytes grows from drive to drive.
        state.DriveTally[state.CurrentDrive - 'A'] = {static_cast<uint64_t>(state.FoundCount),
                                                      state.DirCount, state.TotalBytes};
        passFoundTotal += state.FoundCount;
    }
    gate_.post([this] { view_.setDriveListEnabled(true); });
    store.close();
    // In batch mode there is no totals section and no beep.
    if (BatchMode)
        return;

    const QStringList totals =
        totalsSection(state.KillMode, letters, state.DriveTally, passFoundTotal);
    gate_.post([this, totals] {
        ReportLog& log = view_.report();
        for (const QString& line : totals)
            log.AppendReportLine(line);
        log.FollowReportTail();
        context_.beeper.beep();
    });
}

} // namespace scan
