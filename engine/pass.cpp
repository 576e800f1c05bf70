// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/pass.h"

#include "engine/walker.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>

namespace scan {

namespace {

bool teen(uint64_t n) {
    return n >= 11 && n <= 19;
}

// A count as a translation's plural rule takes it.
int pluralCount(uint64_t n) {
    return static_cast<int>(std::min<uint64_t>(n, INT_MAX));
}

} // namespace

// The Russian phrases follow the Russian rule for the count's last digit; a translation picks
// its own form by the number.
QString meshok(const QString& count) {
    const uint64_t n = count.trimmed().toULongLong();
    if (!teen(n) && !count.isEmpty()) {
        const QChar last = count.back();
        if (last == u'1')
            return QCoreApplication::translate("Pass", " мешок  мусора.", nullptr, pluralCount(n));
        if (last == u'2' || last == u'3' || last == u'4')
            return QCoreApplication::translate("Pass", " мешка  мусора.", nullptr, pluralCount(n));
    }
    return QCoreApplication::translate("Pass", " мешков мусора.", nullptr, pluralCount(n));
}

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

QString folderWord(uint64_t folders) {
    const QString ending = folderEnding(folders);
    if (ending.isEmpty())
        return QCoreApplication::translate("Pass", "каталог", nullptr, pluralCount(folders));
    if (ending == u"а")
        return QCoreApplication::translate("Pass", "каталога", nullptr, pluralCount(folders));
    return QCoreApplication::translate("Pass", "каталогов", nullptr, pluralCount(folders));
}

QString NoMasksMessage() {
    return QCoreApplication::translate("Pass", "\"Вот Герман близится, а полночи все нет...\"") +
           QStringLiteral("\n\r") + QString(53, u' ') +
           QCoreApplication::translate("Pass", "\"Дамовая Пика\"") + QStringLiteral("\n\r\n\r") +
           QCoreApplication::translate("Pass", "Что мне искать, какие файлы?");
}

QString NoDrivesMessage() {
    return QCoreApplication::translate("Pass", "И что же я должен проверять?");
}

QString StopQuestion() {
    return QCoreApplication::translate("Pass", "Вы хотите остановить очистку?");
}

QStringList totalsSection(int killMode, const QString& driveLetters,
                          const std::array<DriveTallyRecord, 26>& tally, int64_t passFoundTotal) {
    QStringList lines;
    // 78 columns, the title after the 27th.
    const QString title = QCoreApplication::translate("Pass", " И Т О Г И ");
    lines << QString(27, u'=') + title + QString(std::max<qsizetype>(51 - title.size(), 0), u'=');
    const QString label = killMode == 1 ? QCoreApplication::translate("Pass", "Убрал: ")
                                        : QCoreApplication::translate("Pass", "Нашел: ");
    for (const QChar letter : driveLetters) {
        const DriveTallyRecord& record = tally[letter.unicode() - u'A'];
        const QString prefix = QCoreApplication::translate("Pass", "-=[Диск %1]=- ").arg(letter);
        lines << prefix + QCoreApplication::translate("Pass", "Прошел: %1 %2")
                              .arg(QString::number(record.Folders), folderWord(record.Folders));
        const QString files = QStringLiteral("%1").arg(record.Files, 2);
        // The second line begins under the text after the drive's prefix.
        lines << QString(prefix.size(), u' ') + label + files + meshok(files) +
                     QCoreApplication::translate("Pass", "  Размер: ") +
                     QString::number(record.Bytes / 1024) + QStringLiteral(" Kb");
    }
    lines << QString(78, u'=');
    if (killMode == 0 && passFoundTotal != 0)
        lines << QString(16, u' ') +
                     QCoreApplication::translate("Pass", "-!!!- Вызовите уборку -!!!-");
    return lines;
}

QStringList stopBanner() {
    // 66 columns, the title in the middle.
    const QString title = QCoreApplication::translate("Pass", " ПРЕРВАНО ПОЛЬЗОВАТЕЛЕМ ");
    const qsizetype left = std::max<qsizetype>((66 - title.size()) / 2, 0);
    const qsizetype right = std::max<qsizetype>(66 - title.size() - left, 0);
    return {QString(66, u'='), QString(left, u'=') + title + QString(right, u'='),
            QString(66, u'=')};
}

PassEngine::PassEngine(PassMode mode, PassState& state, const platform::DriveMap& drives,
                       SettingsReader& settings, PassEvents& events, PassControl& control,
                       DeletionRecorder* recorder, std::function<void()> beforeFolderRead)
    : mode_(mode), state_(state), drives_(drives), settings_(settings), events_(events),
      control_(control), recorder_(recorder), beforeFolderRead_(std::move(beforeFolderRead)) {}

PassResult PassEngine::RunPass() {
    try {
        return run();
    } catch (const PassStopped&) {
        return {PassResult::End::Stopped, failures_};
    } catch (...) {
        return {PassResult::End::NotRun, failures_};
    }
}

namespace {

// The message of a pass that cannot run: a stop while it stands open (a signal, the window
// closing) ends the message, and the pass still never ran.
void showEvenIfStopped(PassEvents& events, const QString& message) {
    try {
        events.message(message);
    } catch (const PassStopped&) {
    }
}

} // namespace

PassResult PassEngine::run() {
    PassState& state = state_;

    // The store stays open from the first read to the end of the pass, closed before the
    // messages that end it early.
    SettingsReader& store = settings_;
    const SettingsReadScope reading(store);
    state.ConfirmKill = store.readBool("ConfirmEach", false);
    std::vector<settings::MaskEntry> masks;
    const int count = store.readMaskList(masks);
    state.MaskArray.assign(count + 1, std::string());
    if (count == 0) {
        showEvenIfStopped(events_, NoMasksMessage());
        store.close();
        events_.passAbandoned();
        return {PassResult::End::NotRun, 0};
    }
    QStringList names;
    for (const auto& mask : masks)
        names << QString::fromStdString(mask.mask);
    events_.masksRead(names);
    for (int i = 0; i < count; ++i) {
        if (masks[i].checked)
            state.MaskArray[i + 1] = masks[i].mask;
    }

    state.FoundCount = 0;
    state.FollowReport = mode_.BatchMode ? false : store.readBool("SReport", true);
    // A batch pass has no report to follow.
    if (!mode_.BatchMode)
        events_.reportFollowing(state.FollowReport);
    const QString letters = events_.checkedDrives();
    if (letters.isEmpty()) {
        showEvenIfStopped(events_, NoDrivesMessage());
        store.close();
        return {PassResult::End::NotRun, 0};
    }

    int64_t passFoundTotal = 0;
    state.TotalBytes = 0;
    events_.drivesLocked(true);
    failures_ = 0;
    Walker walker(drives_, mode_, state, events_, control_, recorder_, failures_,
                  beforeFolderRead_);
    for (const QChar letter : letters) {
        control_.checkpoint();
        state.CurrentDrive = static_cast<char>(letter.unicode());
        state.CurrentDir = std::string(1, state.CurrentDrive) + ":";
        walker.Process();
        state.DriveTally[state.CurrentDrive - 'A'] = {static_cast<uint64_t>(state.FoundCount),
                                                      state.DirCount, state.TotalBytes};
        passFoundTotal += state.FoundCount;
    }
    events_.drivesLocked(false);
    store.close();
    const PassResult result{PassResult::End::Completed, failures_};
    if (mode_.BatchMode)
        return result;
    events_.passTotals(totalsSection(mode_.KillMode, letters, state.DriveTally, passFoundTotal));
    return result;
}

TMyThread::TMyThread(PassEngine& engine, QObject* parent) : QThread(parent), engine_(engine) {}

TMyThread::~TMyThread() {
    wait();
}

void TMyThread::run() {
    result_ = engine_.RunPass();
    emit workerDone();
}

} // namespace scan
