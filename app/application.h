// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The application object: its title, and the general error handler that shows an error
// escaping any handler as a plain message, after which the program runs on.

#include "app/headless.h"
#include "gui/apptitle.h"
#include "gui/messageboxes.h"

#include <QApplication>

namespace app {

using ui::ApplicationTitle;

class ZirudaApplication : public QApplication {
public:
    // `platform`: what choosePlatform decided before this object was made.
    ZirudaApplication(int& argc, char** argv, PlatformChoice platform = {});
    // A batch run without a display (see isHeadless): no window can be seen or answered.
    bool runsHeadless() const { return headless_; }
    // Where the general error handler shows its messages; nullptr means the desktop's boxes.
    void setMessageBoxes(ui::MessageBoxes* boxes) { boxes_ = boxes ? boxes : &desktopBoxes_; }
    static ZirudaApplication* instance();
    bool notify(QObject* receiver, QEvent* event) override;

private:
    ui::DesktopMessageBoxes desktopBoxes_;
    ui::MessageBoxes* boxes_ = &desktopBoxes_;
    bool headless_ = false;
};

} // namespace app
