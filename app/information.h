// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// "--help" and "--version": answered on standard output before anything else, so that they need
// neither a window nor a display.

#include <QStringList>
#include <optional>
#include <string>

namespace app {

// "ziruda <version>".
std::string versionText();
// The usage: switches, exit status, environment and where the deletion journal lives.
std::string helpText();

// What "--help" or "--version", whichever comes first among the parameters, prints; nothing
// when neither is there.
std::optional<std::string> informationText(const QStringList& parameters);

// Prints `text` on standard output; the exit status: 0, or 1 when it could not be written.
int printInformation(const std::string& text);

} // namespace app
