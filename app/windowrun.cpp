// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/windowrun.h"

#include "app/application.h"
#include "app/headlessrun.h"
#include "app/runtimefolder.h"
#include "app/signalcloser.h"
#include "app/stderrboxes.h"
#include "gui/desktopservices.h"
#include "gui/mainform.h"

#include <QDialog>
#include <QPointer>

namespace app {

int runWithWindows(int& argc, char** argv, const PlatformChoice& choice) {
    const QStringList parameters = commandParameters(argc, argv);
    const platform::LineSink notes = platform::standardError();
    PrivateRuntimeFolder runtime;
    ZirudaApplication application(argc, argv, choice);
    runtime.remove();
    if (lacksDisplay(choice, application.platformName())) {
        notes(NoDisplayLine);
        return 2;
    }
    if (application.runsHeadless()) {
        ui::StderrMessageBoxes boxes(notes);
        application.setMessageBoxes(&boxes);
        return runHeadless(boxes, prepareHeadlessRun(parameters, choice, notes));
    }
    ui::DesktopBeeper beeper;
    ui::DesktopShellOpener shell;
    platform::Journal journal;
    ui::DesktopMessageBoxes boxes;
    application.setMessageBoxes(&boxes);
    ui::Services services{boxes, beeper, shell, platform::DriveMap::load(), parameters, &journal};
    TForm1 form(services);
    boxes.setOwner(&form);
    // A logout ends a logon run with SIGTERM, a service manager too, a terminal with SIGINT.
    const SignalCloser closer([&form] {
        endWindowedRun(form);
        // Every event loop ends, the nested ones too, and one started later returns at once.
        QCoreApplication::exit(0);
    });
    form.show();
    form.activateWindow();
    application.exec();
    const BatchRun& batch = form.batchRun();
    return exitStatusAfter(batch.exitStatus(), batch.cutShort() || form.closeStoppedAPass(),
                           closer.signalNumber());
}

void endWindowedRun(QWidget& window) {
    // Boxes first: a box's own event loop is what is running now, and it ends once this
    // returns. Guarded pointers, as closing one box may take another with it.
    QList<QPointer<QDialog>> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            open << dialog;
    }
    for (const QPointer<QDialog>& dialog : open) {
        if (dialog)
            dialog->reject();
    }
    window.close();
}

} // namespace app
