// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/application.h"

#include "gui/fonts.h"
#include "ziruda/version.h"

#include <exception>

namespace app {

ZirudaApplication::ZirudaApplication(int& argc, char** argv, PlatformChoice platform)
    : QApplication(argc, argv) {
    // Also the window class the desktop entry names. No display name is set: the toolkit would
    // append it to every window's caption on X11.
    setApplicationName(QStringLiteral("ziruda"));
    setApplicationVersion(QStringLiteral(ZIRUDA_VERSION));
    ui::installFontSubstitutes();
    headless_ = isHeadless(platform, platformName());
    // The fallback was for this process only: programs started from here choose their own.
    if (platform.fallbackInstalled)
        qunsetenv("QT_QPA_PLATFORM");
}

ZirudaApplication* ZirudaApplication::instance() {
    return dynamic_cast<ZirudaApplication*>(QCoreApplication::instance());
}

bool ZirudaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // A handler ended early: tell the user what stopped it and carry on.
        boxes_->message(QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace app
