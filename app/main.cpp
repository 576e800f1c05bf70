// Program entry: the application with its title, the main window, the message loop.

#include "app/application.h"
#include "app/mainform.h"
#include "ui/desktopservices.h"

int main(int argc, char** argv) {
    // The switches are read from the raw command line, before the toolkit takes its own options.
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters << QString::fromLocal8Bit(argv[i]);

    app::ZirudaApplication application(argc, argv);
    ui::DesktopMessageBoxes boxes;
    ui::DesktopBeeper beeper;
    ui::DesktopShellOpener shell;
    application.setMessageBoxes(&boxes);
    ui::Services services{boxes, beeper, shell, platform::DriveMap::load(), parameters};
    app::TForm1 form(services);
    form.show();
    form.activateWindow();
    return application.exec();
}
