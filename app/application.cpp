// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/application.h"

#include "app/coreapplication.h"
#include "gui/fonts.h"
#include "ziruda/version.h"

#include <exception>

namespace app {

ZirudaApplication::ZirudaApplication(int& argc, char** argv, PlatformChoice platform)
    : QApplication(argc, argv) {
    nameApplication();
    // The desktop entry's name: a Wayland compositor ties the windows to the entry by it.
    setDesktopFileName(QStringLiteral(ZIRUDA_APPSTREAM_ID));
    ui::installFontSubstitutes();
    translations_ = std::make_unique<Translations>();
    headless_ = isHeadless(platform, platformName());
    // The fallback was for this process only: programs started from here choose their own.
    if (platform.fallbackInstalled)
        qunsetenv("QT_QPA_PLATFORM");
}

void ZirudaApplication::setLanguage(const QLocale& locale) {
    translations_.reset(); // the old translators go before the new ones come
    translations_ = std::make_unique<Translations>(locale);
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
