// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/switches.h"

#include <algorithm>

namespace app {

QChar switchLetter(const QString& parameter) {
    const QString upper = parameter.toUpper();
    if (upper.size() < 2 || (upper[0] != u'-' && upper[0] != u'/'))
        return {};
    return upper[1];
}

bool hasBatchSwitch(const QStringList& parameters) {
    return std::any_of(parameters.begin(), parameters.end(), [](const QString& parameter) {
        const QChar letter = switchLetter(parameter);
        return letter == u'E' || letter == u'T';
    });
}

} // namespace app
