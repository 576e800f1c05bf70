// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Entry point of the window tests: the program's own application object (with its general
// error handler) on the offscreen platform.

#include "app/application.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program's own texts, whatever the locale of the one who runs the tests; a test that
    // wants another language asks for it.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LANGUAGE");
    ::testing::InitGoogleTest(&argc, argv);
    app::ZirudaApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
