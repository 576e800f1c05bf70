// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The one way from the pass's worker thread to the window. Everything the worker asks of the
// controls runs on the user-interface thread in the order it was asked. Updates that need no
// answer are queued and carried out in batches (the user sees the same thing a little later);
// a call that needs an answer first carries out everything queued before it, then waits.
// The gate also holds pause and stop. A pause never waits for the worker: the worker parks at
// its next checkpoint, and no question it asks is put while paused. A stop carries out the
// updates the worker queued before it, then drops everything else and makes every further
// request fail, so the worker unwinds without touching anything; after a stop the worker never
// waits for this thread again, so its owner may simply wait for it.

#include "engine/passevents.h"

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

class PassGate : public QObject, public PassControl {
    Q_OBJECT
public:
    explicit PassGate(QObject* parent = nullptr);
    ~PassGate() override;

    // Worker side.
    void post(std::function<void()> op);
    // Shows a folder in the status line; consecutive ones collapse into the latest.
    void postFolder(std::function<void(const QString&)> show, const QString& folder);
    // Runs op on the user-interface thread after everything posted before it and waits. Throws
    // PassStopped when the pass is stopped before or while it runs. A stop releases the worker
    // while op may still be running (a question box stays open until it is answered), so op is
    // kept by the gate, and whatever it captures must not live in the caller's frame.
    void call(std::function<void()> op);
    // The same for an operation with an answer. The answer is written into storage the gate's
    // entry owns jointly with the caller, never into the worker's frame, which may be gone by
    // the time a released question returns.
    template <typename T> T callFor(std::function<T()> op) {
        auto result = std::make_shared<std::optional<T>>();
        call([result, op = std::move(op)] { *result = op(); });
        return std::move(**result);
    }
    // Parks while paused; throws PassStopped once stopped.
    void checkpoint() override;

    // User-interface side.
    // Pauses the worker at its next checkpoint; returns at once.
    void pause();
    void resume();
    // Ends the pass for good: carries out the updates already queued, drops the rest and
    // releases the worker.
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
    void drain();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Op>> queue_;
    bool paused_ = false;
    bool stopped_ = false;
    bool draining_ = false;
    QTimer timer_;
};

} // namespace scan
