// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The application object: its title, and the general error handler that shows an error
// escaping any handler as a plain message, after which the program runs on.

#include "app/headless.h"
#include "app/translations.h"
#include "gui/apptitle.h"
#include "gui/messageboxes.h"

#include <QApplication>
#include <memory>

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
    // Shows the program (and the toolkit) in the language of `locale` from now on; windows
    // made before keep their texts.
    void setLanguage(const QLocale& locale);
    const Translations& translations() const { return *translations_; }
    static ZirudaApplication* instance();
    bool notify(QObject* receiver, QEvent* event) override;

private:
    ui::DesktopMessageBoxes desktopBoxes_;
    ui::MessageBoxes* boxes_ = &desktopBoxes_;
    bool headless_ = false;
    // The user's language, chosen once the application exists.
    std::unique_ptr<Translations> translations_;
};

} // namespace app
