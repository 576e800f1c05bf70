// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/desktopservices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace ui {

void DesktopBeeper::beep() {
    QApplication::beep();
}

bool DesktopShellOpener::open(const std::string& address) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

} // namespace ui
