// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// SIGTERM and SIGINT (a logout, a service manager, Ctrl+C) close the main window as Exit does,
// so that a running pass is stopped and waited for instead of being cut off mid-deletion.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

class QWidget;

namespace app {

class SignalCloser : public QObject {
public:
    explicit SignalCloser(QWidget& window);
    ~SignalCloser() override;
    SignalCloser(const SignalCloser&) = delete;
    SignalCloser& operator=(const SignalCloser&) = delete;

private:
    void signalArrived();

    QWidget& window_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace app
