#include "app/application.h"

#include "ui/fonts.h"

#include <exception>

namespace app {

ZirudaApplication::ZirudaApplication(int& argc, char** argv, PlatformChoice platform)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("ziruda"));
    setApplicationDisplayName(ApplicationTitle);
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
