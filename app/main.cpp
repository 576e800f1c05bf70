// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Program entry: "--help" and "--version" first, then the application with its title, the main
// window and the message loop.

#include "app/application.h"
#include "app/headlessrun.h"
#include "app/information.h"
#include "app/runtimefolder.h"
#include "app/signalcloser.h"
#include "core/switches.h"
#include "gui/desktopservices.h"
#include "gui/mainform.h"
#include "gui/stderrboxes.h"

#include <cstdio>

int main(int argc, char** argv) {
    // The switches are read from the raw command line, before the toolkit takes its own options.
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<std::string> text = app::informationText(parameters))
        return app::printInformation(*text);
    const platform::LineSink notes = platform::standardError();
    app::notePathParameters(parameters, notes);

    const app::PlatformChoice choice = app::choosePlatform(parameters);
    if (choice.noDisplay) {
        notes(app::NoDisplayLine);
        return 2;
    }
    app::PrivateRuntimeFolder runtime;
    app::ZirudaApplication application(argc, argv, choice);
    runtime.remove();
    if (app::lacksDisplay(choice, application.platformName())) {
        notes(app::NoDisplayLine);
        return 2;
    }
    ui::DesktopBeeper beeper;
    ui::DesktopShellOpener shell;
    platform::Journal journal;
    if (application.runsHeadless()) {
        ui::StderrMessageBoxes boxes(notes);
        application.setMessageBoxes(&boxes);
        ui::Services services{boxes,
                              beeper,
                              shell,
                              platform::DriveMap::load(),
                              app::prepareHeadlessRun(parameters, choice, notes),
                              &journal};
        app::HeadlessRun run(services);
        // A service manager ends a run with SIGTERM, a terminal with SIGINT.
        const app::SignalCloser closer([&run] { run.stop(); });
        run.run();
        return run.exitStatus(closer.signalNumber());
    }
    ui::DesktopMessageBoxes boxes;
    application.setMessageBoxes(&boxes);
    ui::Services services{boxes, beeper, shell, platform::DriveMap::load(), parameters, &journal};
    app::TForm1 form(services);
    boxes.setOwner(&form);
    // A logout ends a logon run with SIGTERM, a service manager too, a terminal with SIGINT.
    const app::SignalCloser closer([&form] {
        app::endWindowedRun(form);
        // Every event loop ends, the nested ones too, and one started later returns at once.
        QCoreApplication::exit(0);
    });
    form.show();
    form.activateWindow();
    application.exec();
    const app::BatchRun& batch = form.batchRun();
    return app::exitStatusAfter(batch.exitStatus(), batch.cutShort() || form.closeStoppedAPass(),
                                closer.signalNumber());
}
