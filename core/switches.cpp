// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/switches.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace app {

namespace {

bool beginsAsSwitch(const QString& parameter) {
    return parameter.size() >= 2 && (parameter[0] == u'-' || parameter[0] == u'/');
}

} // namespace

bool namesAPath(const QString& parameter) {
    if (parameter.indexOf(u'/', 1) >= 0)
        return true;
    struct stat entry {};
    return ::fstatat(AT_FDCWD, QFile::encodeName(parameter).constData(), &entry,
                     AT_SYMLINK_NOFOLLOW) == 0;
}

QChar switchLetter(const QString& parameter) {
    if (!beginsAsSwitch(parameter) || namesAPath(parameter))
        return {};
    return parameter[1].toUpper();
}

bool hasBatchSwitch(const QStringList& parameters) {
    return std::any_of(parameters.begin(), parameters.end(), [](const QString& parameter) {
        const QChar letter = switchLetter(parameter);
        return letter == u'E' || letter == u'T';
    });
}

void notePathParameters(const QStringList& parameters, const platform::LineSink& notes) {
    for (const QString& parameter : parameters) {
        if (beginsAsSwitch(parameter) && namesAPath(parameter))
            notes("ziruda: " + parameter.toStdString() + ": a path, not a switch; ignored");
    }
}

} // namespace app
