// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The application title. It names the program in the task bar and titles the plain message
// box, and is never appended to the windows' own captions.

#include <QString>

namespace ui {

inline const QString ApplicationTitle = QStringLiteral("Super Trebo 2000");

} // namespace ui
