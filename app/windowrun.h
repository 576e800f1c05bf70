// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program with its windows: what runs in the window module.

#include "app/headless.h"

class QWidget;

namespace app {

// The run after the platform choice: the application object with its title, then the main
// window and the message loop, or a batch run that ended up without a display after all.
// Returns the exit status.
int runWithWindows(int& argc, char** argv, const PlatformChoice& choice);

// The ending of a run with a window: every open message box, question or dialog is closed as
// if answered "Нет" (a deletion question keeps its file, the settings dialog writes nothing),
// and the window closes as on Exit (a running pass stops and is waited for). The program then
// leaves its event loops (QCoreApplication::exit, which ends the nested ones too).
void endWindowedRun(QWidget& window);

} // namespace app
