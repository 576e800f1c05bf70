// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/headless.h"

#include "core/switches.h"

#include <QByteArrayList>
#include <cstdio>

namespace app {

namespace {

bool isSet(const char* name) {
    return !qEnvironmentVariableIsEmpty(name);
}

// Only the program's own notes (a line sink) and the toolkit's critical errors are left.
void keepCriticalMessages(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

// The offscreen and minimal platforms show no window; a platform's options follow a colon.
bool windowless(QStringView platformName) {
    const QStringView name = platformName.left(platformName.indexOf(u':'));
    return name == u"offscreen" || name == u"minimal";
}

} // namespace

QStringList commandParameters(int argc, char** argv) {
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters << QString::fromLocal8Bit(argv[i]);
    return parameters;
}

PlatformChoice choosePlatform(const QStringList& parameters) {
    const bool batch = hasBatchSwitch(parameters);
    if (isSet("QT_QPA_PLATFORM")) {
        const bool headless = batch && windowless(qEnvironmentVariable("QT_QPA_PLATFORM"));
        if (headless)
            qInstallMessageHandler(keepCriticalMessages);
        return {batch, false, false, headless};
    }
    // The toolkit itself prefers Wayland in a Wayland session and X11 elsewhere.
    const bool wayland = isSet("WAYLAND_DISPLAY");
    const bool x11 = isSet("DISPLAY");
    if (!wayland && !x11) {
        if (!batch)
            return {false, false, true};
        // Sure to run headless: the toolkit's notes are noise from the start.
        qInstallMessageHandler(keepCriticalMessages);
        return {true, false, false, true};
    }
    const bool waylandFirst = wayland && (!x11 || qgetenv("XDG_SESSION_TYPE") == "wayland");
    QByteArrayList platforms;
    if (waylandFirst)
        platforms << "wayland";
    if (x11)
        platforms << "xcb";
    if (wayland && !waylandFirst)
        platforms << "wayland";
    platforms << "offscreen";
    qputenv("QT_QPA_PLATFORM", platforms.join(';'));
    return {batch, true};
}

bool isHeadless(const PlatformChoice& choice, const QString& platformName) {
    return choice.batch && windowless(platformName);
}

bool lacksDisplay(const PlatformChoice& choice, const QString& platformName) {
    return !choice.batch && choice.fallbackInstalled && windowless(platformName);
}

QStringList prepareHeadlessRun(const QStringList& parameters, const PlatformChoice& choice,
                               const platform::LineSink& notes) {
    qInstallMessageHandler(keepCriticalMessages);
    if (choice.fallbackInstalled && (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")))
        notes("ziruda: the display cannot be opened; the batch run goes on without windows");
    QStringList kept;
    for (const QString& parameter : parameters) {
        if (switchLetter(parameter) == u'?')
            notes("ziruda: " + parameter.toStdString() +
                  ": no help window without a display; \"ziruda --help\" prints the usage");
        else
            kept << parameter;
    }
    return kept;
}

} // namespace app
