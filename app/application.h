#pragma once
// The application object: its title, and the general error handler that shows an error
// escaping any handler as a plain message, after which the program runs on.

#include "ui/apptitle.h"
#include "ui/messageboxes.h"

#include <QApplication>

namespace app {

using ui::ApplicationTitle;

class ZirudaApplication : public QApplication {
public:
    ZirudaApplication(int& argc, char** argv);
    // Where the general error handler shows its messages; nullptr means the desktop's boxes.
    void setMessageBoxes(ui::MessageBoxes* boxes) { boxes_ = boxes ? boxes : &desktopBoxes_; }
    static ZirudaApplication* instance();
    bool notify(QObject* receiver, QEvent* event) override;

private:
    ui::DesktopMessageBoxes desktopBoxes_;
    ui::MessageBoxes* boxes_ = &desktopBoxes_;
};

} // namespace app
