// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Program entry: "--help" and "--version" first, then the application with its title, the main
// window and the message loop.

#include "app/application.h"
#include "app/information.h"
#include "app/signalcloser.h"
#include "gui/desktopservices.h"
#include "gui/mainform.h"
#include "gui/stderrboxes.h"

int main(int argc, char** argv) {
    // The switches are read from the raw command line, before the toolkit takes its own options.
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<std::string> text = app::informationText(parameters))
        return app::printInformation(*text);

    const app::PlatformChoice choice = app::choosePlatform(parameters);
    app::ZirudaApplication application(argc, argv, choice);
    ui::DesktopMessageBoxes desktopBoxes;
    ui::StderrMessageBoxes stderrBoxes;
    ui::MessageBoxes& boxes = application.runsHeadless()
                                  ? static_cast<ui::MessageBoxes&>(stderrBoxes)
                                  : static_cast<ui::MessageBoxes&>(desktopBoxes);
    if (application.runsHeadless())
        parameters = app::prepareHeadlessRun(parameters, choice, platform::standardError());
    ui::DesktopBeeper beeper;
    ui::DesktopShellOpener shell;
    application.setMessageBoxes(&boxes);
    platform::Journal journal;
    ui::Services services{boxes, beeper, shell, platform::DriveMap::load(), parameters, &journal};
    app::TForm1 form(services);
    desktopBoxes.setOwner(&form);
    // A logout ends a logon batch run with SIGTERM: the window closes as on Exit.
    const app::SignalCloser closer(form);
    form.show();
    form.activateWindow();
    const int status = application.exec();
    return status != 0 ? status : form.batchExitStatus();
}
