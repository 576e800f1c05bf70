#pragma once
// The search and cleaning pass: one run over all checked drives on a worker thread, ending
// with the totals section.

#include "platform/drives.h"
#include "scan/passgate.h"
#include "scan/passstate.h"

#include <QString>
#include <QStringList>
#include <QThread>

namespace platform {
class Beeper;
}
namespace ui {
class MessageBoxes;
}

namespace scan {

class PassView;

// The phrase after a file count in the totals, from the count as it is printed (" 5").
QString meshok(const QString& count);
// The ending of "каталог" for a number of folders.
QString folderEnding(uint64_t folders);
// The totals section for the drives of a pass, line by line.
QStringList totalsSection(int killMode, const QString& driveLetters,
                          const std::array<DriveTallyRecord, 26>& tally, int64_t passFoundTotal);
// The three lines of a stopped pass's banner.
QStringList stopBanner();

inline const QString NoMasksMessage =
    QStringLiteral("\"Вот Герман близится, а полночи все нет...\"\n\r") + QString(53, u' ') +
    QStringLiteral("\"Дамовая Пика\"\n\r\n\rЧто мне искать, какие файлы?");
inline const QString NoDrivesMessage = QStringLiteral("И что же я должен проверять?");
inline const QString StopQuestion = QStringLiteral("Вы хотите остановить очистку?");

// What a pass works with besides the window.
struct PassContext {
    platform::DriveMap drives;
    ui::MessageBoxes& boxes;
    platform::Beeper& beeper;
};

// The worker thread of one pass. It starts at once; when it ends it frees itself, after its
// end notification has run on the user-interface thread.
class TMyThread : public QThread {
    Q_OBJECT
public:
    TMyThread(int killMode, PassView& view, PassContext context, QObject* parent = nullptr);
    ~TMyThread() override;

    PassGate& gate() { return gate_; }

signals:
    // On the user-interface thread, after everything the pass asked of the window was done.
    // `stopped` tells that the stop command already returned the window to idle.
    void passEnded(bool stopped);

protected:
    void run() override;

private:
    void RunPass();

    PassView& view_;
    PassContext context_;
    PassGate gate_;
};

} // namespace scan
