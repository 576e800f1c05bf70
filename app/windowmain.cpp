// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The window module's entry point: the only symbol it exports.

#include "app/windowentry.h"
#include "app/windowrun.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) int
ziruda_window_main(int* argc, char** argv, const app::PlatformChoice* choice) {
    return app::runWithWindows(*argc, argv, *choice);
}

// The program looks the entry point up by this name, with this type.
static_assert(std::is_same_v<decltype(&ziruda_window_main), app::WindowMain>);
