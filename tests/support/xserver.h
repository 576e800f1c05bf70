// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// A process a test starts for its own time, and an X server of its own among them.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

namespace testsupport {

// Asks `process` to end, and ends it if it does not.
inline void stopProcess(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// An X server without a window manager, for the time of one test, on a display number it chose
// itself.
class VirtualXServer {
public:
    VirtualXServer() {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            return;
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The server writes the display's number to the given descriptor once it listens.
        server_.start(server,
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1024x768x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted())
            return;
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        // A loaded machine may take its time to start the server.
        while (!number.endsWith('\n') && clock.elapsed() < 30000 &&
               server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(1000);
            number += server_.readAllStandardOutput();
        }
        if (number.endsWith('\n'))
            display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~VirtualXServer() { stopProcess(server_); }
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    // The display's name (":N"), or nothing when no server could be started.
    std::optional<QString> display() const {
        return display_.isEmpty() ? std::nullopt : std::optional(display_);
    }

private:
    QProcess server_;
    QString display_;
};

} // namespace testsupport
