// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/batchentry.h"

#include <QCoreApplication>
#include <QString>

namespace settings {

std::string programFolder(const platform::DriveMap& drives) {
    const std::string posix = QCoreApplication::applicationDirPath().toStdString();
    return drives.toWindows(posix).value_or(posix);
}

std::string batchCommand(std::string_view folder, BatchOptions options) {
    std::string command(folder);
    // A Windows-form folder takes "\ziruda" even at a drive root ("C:\\ziruda"), which every
    // reader of the value takes as one separator.
    if (!command.empty() && command.front() == '/')
        command += command.back() == '/' ? "ziruda" : "/ziruda";
    else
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
