// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "engine/passgate.h"

#include <QPointer>

namespace scan {

namespace {
// How often queued updates reach the window: fast enough to look live, rare enough to cost
// nothing next to the walk.
constexpr int DrainIntervalMs = 15;
} // namespace

struct PassGate::Op {
    std::function<void()> run;
    std::function<void(const QString&)> showFolder;
    QString folder;
    bool sync = false;
    bool done = false;

    void perform() const {
        if (showFolder)
            showFolder(folder);
        else
            run();
    }
};

PassGate::PassGate(QObject* parent) : QObject(parent) {
    timer_.setInterval(DrainIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &PassGate::drain);
    timer_.start();
}

PassGate::~PassGate() = default;

void PassGate::post(std::function<void()> op) {
    const std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    auto entry = std::make_shared<Op>();
    entry->run = std::move(op);
    queue_.push_back(std::move(entry));
}

void PassGate::postFolder(std::function<void(const QString&)> show, const QString& folder) {
    const std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    // Only the latest folder matters until something else is shown after it.
    if (!queue_.empty() && queue_.back()->showFolder) {
        queue_.back()->folder = folder;
        return;
    }
    auto entry = std::make_shared<Op>();
    entry->showFolder = std::move(show);
    entry->folder = folder;
    queue_.push_back(std::move(entry));
}

void PassGate::call(std::function<void()> op) {
    auto entry = std::make_shared<Op>();
    entry->run = std::move(op);
    entry->sync = true;
    {
        const std::lock_guard lock(mutex_);
        if (stopped_)
            throw PassStopped();
        queue_.push_back(entry);
    }
    QMetaObject::invokeMethod(this, &PassGate::drain, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return entry->done || stopped_; });
    if (stopped_)
        throw PassStopped();
}

void PassGate::checkpoint() {
    std::unique_lock lock(mutex_);
    if (paused_ && !stopped_)
        changed_.wait(lock, [&] { return !paused_ || stopped_; });
    if (stopped_)
        throw PassStopped();
}

void PassGate::drain() {
    if (draining_)
        return; // a question is open further up this thread's stack
    draining_ = true;
    // A question's box runs an event loop, in which the pass (and this gate with it) may end.
    const QPointer<PassGate> alive(this);
    for (;;) {
        std::shared_ptr<Op> op;
        {
            const std::lock_guard lock(mutex_);
            if (stopped_ || queue_.empty() || (paused_ && queue_.front()->sync))
                break;
            op = std::move(queue_.front());
            queue_.pop_front();
        }
        // Mark the call answered however the operation ends, or the worker would wait forever.
        const auto answer = [&] {
            if (!alive)
                return false;
            const std::lock_guard lock(mutex_);
            op->done = true;
            changed_.notify_all();
            return true;
        };
        try {
            op->perform();
        } catch (...) {
            if (answer())
                draining_ = false;
            throw;
        }
        if (!answer())
            return;
    }
    draining_ = false;
}

void PassGate::pause() {
    const std::lock_guard lock(mutex_);
    paused_ = true;
}

void PassGate::resume() {
    {
        const std::lock_guard lock(mutex_);
        paused_ = false;
        changed_.notify_all();
    }
    QMetaObject::invokeMethod(this, &PassGate::drain, Qt::QueuedConnection);
}

void PassGate::stop() {
    std::deque<std::shared_ptr<Op>> before;
    {
        const std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopped_ = true;
        paused_ = false;
        before.swap(queue_);
        changed_.notify_all();
    }
    // What the worker did before the stop still shows; the questions it was about to ask are
    // not asked (their callers were released above).
    if (!draining_) {
        for (const auto& op : before) {
            if (!op->sync)
                op->perform();
        }
    }
    emit stopped();
}

bool PassGate::isStopped() const {
    const std::lock_guard lock(mutex_);
    return stopped_;
}

void PassGate::flush() {
    drain();
}

} // namespace scan
