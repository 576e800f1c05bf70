// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The application object of a batch run without a display: the toolkit's core alone, so that
// no GUI library is loaded, with the program's name, its language and the general error
// handler the windowed program has.

#include "app/translations.h"
#include "core/messageboxes.h"

#include <QCoreApplication>

namespace app {

// The program's name and version on the running application (both application objects).
void nameApplication();

class HeadlessApplication : public QCoreApplication {
public:
    // An error escaping any handler is said in `boxes`, after which the program runs on.
    HeadlessApplication(int& argc, char** argv, ui::MessageBoxes& boxes);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    ui::MessageBoxes& boxes_;
    Translations translations_;
};

} // namespace app
