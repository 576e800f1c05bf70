// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/batchentry.h"

#include <QCoreApplication>
#include <QString>

namespace settings {

std::optional<std::string> programFolder(const platform::DriveMap& drives) {
    return drives.toWindows(QCoreApplication::applicationDirPath().toStdString());
}

std::string batchCommand(std::string_view folder, BatchOptions options) {
    std::string command(folder);
    command += "\\ziruda";
    if (options.clean)
        command += " /e";
    if (options.purge)
        command += " /t";
    return command;
}

BatchOptions parseBatchCommand(std::string_view text) {
    // Places are counted in characters, not bytes, so a non-ASCII folder name near the end
    // cannot shift them.
    const QList<uint> chars = QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4();
    BatchOptions options;
    const auto look = [&](qsizetype first) {
        if (first < 0 || chars.at(first) != '/')
            return;
        if (chars.at(first + 1) == 'e')
            options.clean = true;
        else if (chars.at(first + 1) == 't')
            options.purge = true;
    };
    look(chars.size() - 2);
    look(chars.size() - 5);
    return options;
}

} // namespace settings
