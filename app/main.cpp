// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Program entry: "--help", "--version" and "--drives" first, then the platform choice. A batch
// run without a display runs here on the toolkit's core alone; every other run goes on in the
// window module, loaded only then.

#include "app/coreapplication.h"
#include "app/headless.h"
#include "app/headlessrun.h"
#include "app/information.h"
#include "app/stderrboxes.h"
#include "app/windowmodule.h"
#include "core/switches.h"

int main(int argc, char** argv) {
    // The switches are read from the raw command line, before the toolkit takes its own options.
    const QStringList parameters = app::commandParameters(argc, argv);
    if (const std::optional<std::string> text = app::informationText(parameters))
        return app::printInformation(*text);
    const platform::LineSink notes = platform::standardError();
    app::notePathParameters(parameters, notes);

    const app::PlatformChoice choice = app::choosePlatform(parameters);
    if (choice.noDisplay) {
        notes(app::NoDisplayLine);
        return 2;
    }
    if (choice.headless) {
        ui::StderrMessageBoxes boxes(notes);
        app::HeadlessApplication application(argc, argv, boxes);
        return app::runHeadless(boxes, app::prepareHeadlessRun(parameters, choice, notes));
    }
    const app::WindowModule windows;
    if (!windows.entry()) {
        notes("ziruda: " + windows.error());
        return 2;
    }
    return windows.entry()(&argc, argv, &choice);
}
