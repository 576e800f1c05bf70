// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// SIGTERM and SIGINT (a logout, a service manager, Ctrl+C) end the program in whatever state it
// is: the handler only notes the signal, and the event loop then runs the ending the run was
// given, so that a running pass is stopped and waited for instead of being cut off
// mid-deletion. Closing the windows is the window side's part (app/windowrun.h).

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace app {

class SignalCloser : public QObject {
public:
    explicit SignalCloser(std::function<void()> end);
    ~SignalCloser() override;
    SignalCloser(const SignalCloser&) = delete;
    SignalCloser& operator=(const SignalCloser&) = delete;

    // The first signal that arrived; 0 while none has.
    int signalNumber() const { return signal_; }

private:
    void signalArrived();

    std::function<void()> end_;
    int pipe_[2] = {-1, -1};
    int signal_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The exit status of a run that `signal` (0: none) ended: a job that could not run at all (2)
// says so still; otherwise work cut short by the signal is 128 plus the signal's number (143
// for SIGTERM, 130 for SIGINT); otherwise the status the run earned.
int exitStatusAfter(int earned, bool cutShort, int signal);

} // namespace app
