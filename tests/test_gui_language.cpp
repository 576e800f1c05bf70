// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The program in its user's language: the locale decides between the Russian texts the program
// is written in (with the toolkit's own texts in Russian too) and the English translation.

#include "app/application.h"
#include "tests/support/hermetic.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Switches the application to a language for one test and back to the tests' own afterwards.
class LanguageTest : public testsupport::HermeticTest {
protected:
    void TearDown() override {
        app::ZirudaApplication::instance()->setLanguage(QLocale::c());
        HermeticTest::TearDown();
    }
    static void speak(const char* locale) {
        app::ZirudaApplication::instance()->setLanguage(QLocale(QString::fromLatin1(locale)));
    }
};

QStringList contextMenuTexts() {
    QLineEdit edit(QStringLiteral("text"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0); // without the shortcut
    return texts;
}

QString yesButtonText() {
    QDialogButtonBox buttons(QDialogButtonBox::Yes);
    return buttons.button(QDialogButtonBox::Yes)->text();
}

// The toolkit draws the edit fields' context menus and the standard buttons; they speak the
// interface's language: Russian for Russian, "C" and every locale the program has no
// translation for, English for English.
TEST_F(LanguageTest, ToolkitTextsSpeakTheLanguageOfTheInterface) {
    struct Row {
        const char* locale;
        bool russian;
    };
    for (const Row& row : {Row{"ru_RU", true}, Row{"C", true}, Row{"de_DE", true},
                           Row{"en_US", false}, Row{"en_GB", false}}) {
        SCOPED_TRACE(row.locale);
        speak(row.locale);
        EXPECT_EQ(app::ZirudaApplication::instance()->translations().russian(), row.russian);
        const QStringList menu = contextMenuTexts();
        if (row.russian) {
            EXPECT_TRUE(menu.contains(QStringLiteral("&Копировать")))
                << menu.join(u'|').toStdString();
            EXPECT_TRUE(menu.contains(QStringLiteral("Выделить всё")))
                << menu.join(u'|').toStdString();
            EXPECT_EQ(yesButtonText(), QStringLiteral("&Да"));
        } else {
            EXPECT_TRUE(menu.contains(QStringLiteral("&Copy"))) << menu.join(u'|').toStdString();
            EXPECT_TRUE(menu.contains(QStringLiteral("Select All")))
                << menu.join(u'|').toStdString();
            EXPECT_EQ(yesButtonText(), QStringLiteral("&Yes"));
        }
    }
}

} // namespace
