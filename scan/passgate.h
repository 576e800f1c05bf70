#pragma once
// The one way from the pass's worker thread to the window. Everything the worker asks of the
// controls runs on the user-interface thread in the order it was asked. Updates that need no
// answer are queued and carried out in batches (the user sees the same thing a little later);
// a call that needs an answer first carries out everything queued before it, then waits.
// The gate also holds pause and stop: while paused, the worker parks at its next checkpoint
// and nothing it asked for is carried out; once stopped, whatever it asked for is dropped and
// every further request fails, so the worker unwinds without touching anything.

#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace scan {

// Thrown on the worker when the pass was stopped, to unwind it at once.
struct PassStopped {};

class PassGate : public QObject {
    Q_OBJECT
public:
    explicit PassGate(QObject* parent = nullptr);
    ~PassGate() override;

    // Worker side.
    void post(std::function<void()> op);
    // Shows a folder in the status line; consecutive ones collapse into the latest.
    void postFolder(std::function<void(const QString&)> show, const QString& folder);
    // Runs op on the user-interface thread after everything posted before it and waits. Throws
    // PassStopped when the pass is stopped before or while it runs.
    void call(const std::function<void()>& op);
    template <typename T> T callFor(const std::function<T()>& op) {
        std::optional<T> result;
        call([&] { result = op(); });
        return std::move(*result);
    }
    // Parks while paused; throws PassStopped once stopped.
    void checkpoint();
    void workerFinished();

    // User-interface side.
    // Pauses the worker: returns once it is parked, waiting for an answer, or finished, after
    // carrying out what it asked for before that point.
    void pause();
    void resume();
    // Ends the pass for good: drops what is pending and releases the worker.
    void stop();
    bool isStopped() const;
    // Carries out everything queued now.
    void flush();

signals:
    // Emitted on the user-interface thread when the pass is stopped, so that a question the
    // worker is waiting on can be closed.
    void stopped();

private:
    struct Op;
    enum class Worker { Running, Parked, Waiting, Finished };
    void drain();
    void setWorker(Worker state);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Op>> queue_;
    bool paused_ = false;
    bool stopped_ = false;
    bool draining_ = false;
    Worker worker_ = Worker::Running;
    QTimer timer_;
};

} // namespace scan
