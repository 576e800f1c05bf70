// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program in its user's language. Its texts are written in Russian; a locale that asks for
// a language the program has a translation for (English) gets that translation, and every
// other locale, "C" and "POSIX" among them, the Russian texts, with the toolkit's own texts
// (context menus, standard buttons and dialogs) in Russian as well.

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace app {

class Translations {
public:
    // Installs the translations for `locale` on the running application; they are removed
    // again when this object goes.
    explicit Translations(const QLocale& locale = QLocale::system());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // True when the program shows its own Russian texts.
    bool russian() const { return !programInstalled_; }
    // True when the toolkit's own texts are in Russian as well.
    bool toolkitRussian() const { return toolkitInstalled_; }

private:
    QTranslator program_;
    QTranslator toolkit_;
    bool programInstalled_ = false;
    bool toolkitInstalled_ = false;
};

// Where the program's translations lie: share/ziruda/translations beside the folder of the
// executable, in the build tree as in an installation.
QString translationsFolder();

} // namespace app
