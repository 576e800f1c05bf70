// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace app {

QString translationsFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/ziruda/translations");
}

Translations::Translations(const QLocale& locale) {
    // The locale's languages in the user's order of preference; the first one the program
    // has a translation for wins.
    if (program_.load(locale, QStringLiteral("ziruda"), QStringLiteral("_"), translationsFolder()))
        programInstalled_ = QCoreApplication::installTranslator(&program_);
    if (programInstalled_)
        return;
    if (toolkit_.load(QStringLiteral("qtbase_ru"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        toolkitInstalled_ = QCoreApplication::installTranslator(&toolkit_);
}

Translations::~Translations() {
    if (toolkitInstalled_)
        QCoreApplication::removeTranslator(&toolkit_);
    if (programInstalled_)
        QCoreApplication::removeTranslator(&program_);
}

} // namespace app
