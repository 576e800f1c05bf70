// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The one door into the window module: the program calls it, once the platform is chosen,
// for every run that needs a window (or may get one: a batch run with a display).

#include "app/headless.h"

namespace app {

// Does what the program does after the platform choice: the application object, the main
// window or a batch run, the event loop. `argc` and `argv` are the program's own (the toolkit
// takes its options from them). Returns the exit status.
using WindowMain = int (*)(int* argc, char** argv, const PlatformChoice* choice);

// The name the module exports it under.
inline constexpr const char WindowMainSymbol[] = "ziruda_window_main";

} // namespace app
