// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/coreapplication.h"

#include "ziruda/version.h"

#include <exception>

namespace app {

void nameApplication() {
    // Also the window class the desktop entry names. No display name is set: the toolkit would
    // append it to every window's caption on X11.
    QCoreApplication::setApplicationName(QStringLiteral("ziruda"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZIRUDA_VERSION));
}

HeadlessApplication::HeadlessApplication(int& argc, char** argv, ui::MessageBoxes& boxes)
    : QCoreApplication(argc, argv), boxes_(boxes) {
    nameApplication();
}

bool HeadlessApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QCoreApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // A handler ended early: say what stopped it and carry on.
        boxes_.message(QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace app
