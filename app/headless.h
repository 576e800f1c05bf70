// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// A batch run without a display goes on without windows instead of aborting: with no display
// named it runs on the toolkit's core alone; a display that refuses leaves the toolkit on its
// offscreen platform. Either way the message boxes become lines on standard error
// (app/stderrboxes.h).

#include "platform/linesink.h"

#include <QStringList>

namespace app {

// What was decided before the application object existed.
struct PlatformChoice {
    bool batch = false;             // "-E" or "-T" is among the parameters
    bool fallbackInstalled = false; // QT_QPA_PLATFORM was set here, not by the user
    bool noDisplay = false;         // a run that needs a window, and no display is named
    // A batch run that has no window anyone could see, known before any application object:
    // no display is named, or the user chose the offscreen or minimal platform. It runs
    // without the toolkit's GUI libraries.
    bool headless = false;
};

// Said, with exit status 2, by a run that needs a window where there is no display.
inline constexpr const char* NoDisplayLine =
    "ziruda: no display; batch runs: -E, -T, --help, --version";

// For a run whose user named no platform (QT_QPA_PLATFORM unset or empty), names the platforms
// to try: the display's own as the toolkit would choose them (Wayland first in a Wayland
// session, X11 where DISPLAY is set), then "offscreen", so that a display that refuses never
// aborts the program. A batch run with neither DISPLAY nor WAYLAND_DISPLAY, or one whose user
// named the offscreen or minimal platform, is told `headless`: it needs no GUI platform at
// all, and the toolkit's messages are silenced at once (see prepareHeadlessRun). Any other run
// without a display is told `noDisplay` and makes no application object at all. Must run
// before the application object exists.
PlatformChoice choosePlatform(const QStringList& parameters);

// The command line without the program name, read before the toolkit takes its own options.
QStringList commandParameters(int argc, char** argv);

// A run that needs a window ended up on the offscreen fallback: its display refused.
bool lacksDisplay(const PlatformChoice& choice, const QString& platformName);

// Whether a batch run on `platformName` has no window anyone could see or answer: the
// offscreen and minimal platforms, whoever chose them.
bool isHeadless(const PlatformChoice& choice, const QString& platformName);

// Makes a run that has no display fit for unattended use, and returns its parameters:
// - a display that was set but refused is noted in one line on `notes`;
// - "-?" is dropped with a line on `notes`, as its window could never be closed;
// - the toolkit's debug, information and warning messages (a missing runtime folder, window
//   hints the offscreen platform ignores) are silenced, so that a clean run prints nothing.
QStringList prepareHeadlessRun(const QStringList& parameters, const PlatformChoice& choice,
                               const platform::LineSink& notes);

} // namespace app
