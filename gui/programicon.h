// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's icon for its windows: the one installed for the desktop entry, so that the
// window and the application menu show the same picture.

#include <QIcon>

namespace ui {

// The icon theme's "ziruda" (the installed icon, or a theme's own version of it); running from
// the build folder, where nothing is installed, the same drawing compiled into the program.
QIcon programIcon();

// The compiled-in drawing, rendered at the usual icon sizes.
QIcon builtInProgramIcon();

} // namespace ui
