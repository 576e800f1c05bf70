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

// "--drives": the drive map in effect with each letter's check mark, as marks::driveListing
// writes it. Problems of ZIRUDA_DRIVES and of the settings go to standard error.
std::string drivesText();

// What "--help", "--version" or "--drives", whichever comes first among the parameters,
// prints; nothing when none is there.
std::optional<std::string> informationText(const QStringList& parameters);

// Prints `text` on standard output; the exit status: 0, or 1 when it could not be written.
int printInformation(const std::string& text);

} // namespace app
