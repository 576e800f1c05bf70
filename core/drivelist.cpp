// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/drivelist.h"

namespace settings {

QStringList listedDrives(const platform::DriveMap& drives) {
    QStringList listed;
    const uint32_t present = drives.logicalDrives();
    for (int index = 0; index < 26; ++index) {
        if (!(present & (1u << index)))
            continue;
        const QString drive = QString(QChar('A' + index)) + QLatin1Char(':');
        if (drives.driveType(drive.toStdString() + "\\") != platform::DRIVE_CDROM)
            listed << drive;
    }
    return listed;
}

} // namespace settings
