// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// How the command line's switches are recognised: "-E", "/e" and "-Erase" are all the switch E.
// A path is never a switch, though every absolute path begins with "/": "/etc/hosts" and
// "/tmp" are passed over as any unknown parameter is.

#include "platform/linesink.h"

#include <QChar>
#include <QStringList>

namespace app {

// A parameter that holds "/" after its first character, or names an existing file-system
// entry (the entry itself, a link not followed).
bool namesAPath(const QString& parameter);

// The upper-cased second character of a parameter that begins with "-" or "/" and names no
// path; a null character for any other parameter.
QChar switchLetter(const QString& parameter);

// "-E" or "-T" is among the parameters: the run is a batch run.
bool hasBatchSwitch(const QStringList& parameters);

// One line on `notes` for each parameter that looks like a switch but is taken for a path.
void notePathParameters(const QStringList& parameters, const platform::LineSink& notes);

} // namespace app
