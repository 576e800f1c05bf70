// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// How the command line's switches are recognised: "-E", "/e" and "-Erase" are all the switch E.

#include <QChar>
#include <QStringList>

namespace app {

// The upper-cased second character of a parameter that begins with "-" or "/"; a null
// character for any other parameter.
QChar switchLetter(const QString& parameter);

// "-E" or "-T" is among the parameters: the run is a batch run.
bool hasBatchSwitch(const QStringList& parameters);

} // namespace app
