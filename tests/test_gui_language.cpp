// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The program in its user's language: the locale decides between the Russian texts the program
// is written in (with the toolkit's own texts in Russian too) and the English translation.

#include "app/application.h"
#include "core/settingsstore.h"
#include "engine/pass.h"
#include "gui/fshow.h"
#include "gui/label3d.h"
#include "gui/mainform.h"
#include "gui/messageboxes.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

// Byte for byte: the Russian texts must not change by a single character or code.
std::vector<QByteArray> utf8(const QStringList& lines) {
    std::vector<QByteArray> out;
    for (const QString& line : lines)
        out.push_back(line.toUtf8());
    return out;
}

// A search pass over one small drive and the boxes of a pass that cannot start, with the
// report and the texts of the boxes read back.
class LanguagePassTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        testsupport::makeDirs(drive());
        testsupport::writeFile(drive() + "/a.bak", "12345");
        testsupport::writeFile(drive() + "/sub/b.tmp", std::string(2048, 'x'));
        settings::Settings store;
        settings::writeMaskList(store, {{"*.bak", true}, {"*.tmp", true}});
        app::ZirudaApplication::instance()->setMessageBoxes(&boxes);
    }
    void TearDown() override {
        form.reset();
        app::ZirudaApplication::instance()->setMessageBoxes(nullptr);
        LanguageTest::TearDown();
    }
    std::string drive() const { return root() + "/drives/C"; }

    QStringList search(bool checked) {
        {
            settings::Settings store;
            store.writeBool("", "C:", checked);
        }
        auto drives = platform::DriveMap::parse("C=" + drive());
        services = std::make_unique<ui::Services>(
            ui::Services{boxes, beeper, shell, *drives, {QStringLiteral("-x")}});
        form = std::make_unique<app::TForm1>(*services);
        form->FormActivate();
        form->N2Click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->runningPass() == nullptr; }, 20000))
            << "the pass did not end";
        const QAbstractItemModel* model = form->findChild<QTableView*>("StringGrid1")->model();
        QStringList lines;
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString();
        return lines;
    }

    testsupport::ScriptedBoxes boxes;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingShell shell;
    std::unique_ptr<ui::Services> services;
    std::unique_ptr<app::TForm1> form;
};

TEST_F(LanguagePassTest, RussianReportAndBoxesAreTheProgramsOwnTextsByteForByte) {
    for (const char* locale : {"C", "ru_RU"}) {
        SCOPED_TRACE(locale);
        speak(locale);
        EXPECT_EQ(utf8(search(true)),
                  utf8(QStringList{
                      QStringLiteral("Нашел: C:\\a.bak"),
                      QStringLiteral("Нашел: C:\\sub\\b.tmp"),
                      QString(27, u'=') + QStringLiteral(" И Т О Г И ") + QString(40, u'='),
                      QStringLiteral("-=[Диск C]=- Прошел: 1 каталог"),
                      QStringLiteral("             Нашел:  2 мешка  мусора.  Размер: 2 Kb"),
                      QString(78, u'='),
                      QString(16, u' ') + QStringLiteral("-!!!- Вызовите уборку -!!!-"),
                  }));
        boxes.shown.clear();
        search(false);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text.toUtf8(),
                  QStringLiteral("И что же я должен проверять?").toUtf8());
        boxes.shown.clear();
    }
}

TEST_F(LanguagePassTest, EnglishReportAndBoxesAreTheTranslation) {
    speak("en_US");
    EXPECT_EQ(search(true),
              (QStringList{
                  QStringLiteral("Found: C:\\a.bak"),
                  QStringLiteral("Found: C:\\sub\\b.tmp"),
                  QString(27, u'=') + QStringLiteral(" T O T A L S ") + QString(38, u'='),
                  QStringLiteral("-=[Drive C]=- Walked: 1 folder"),
                  QStringLiteral("              Found:  2 bags of junk.   Size: 2 Kb"),
                  QString(78, u'='),
                  QString(16, u' ') + QStringLiteral("-!!!- Call the cleaning -!!!-"),
              }));
    search(false);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("And what am I supposed to check?"));
}

// The real question box: its caption and buttons, and the summary window's captions.
TEST_F(LanguageTest, BoxesAndTheSummaryWindowFollowTheLanguage) {
    struct Row {
        const char* locale;
        QString title;
        QStringList buttons;
        QString question;
        QStringList summary;
    };
    const std::vector<Row> rows = {
        {"C",
         QStringLiteral("Информация"),
         {QStringLiteral("&Да"), QStringLiteral("&Нет")},
         QStringLiteral("Вы хотите остановить очистку?"),
         {QStringLiteral("Отчет"), QStringLiteral("Убрано:"), QStringLiteral("Не убрано:"),
          QStringLiteral("Папок :"), QStringLiteral("Файлов:"), QStringLiteral("Размер:"),
          QStringLiteral("Угу!")}},
        {"en_US",
         QStringLiteral("Information"),
         {QStringLiteral("&Yes"), QStringLiteral("&No")},
         QStringLiteral("Do you want to stop the cleaning?"),
         {QStringLiteral("Report"), QStringLiteral("Removed:"), QStringLiteral("Not removed:"),
          QStringLiteral("Folders:"), QStringLiteral("Files:  "), QStringLiteral("Size:   "),
          QStringLiteral("Uh-huh!")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        speak(row.locale);
        QString title;
        QStringList buttons;
        QString text;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget(); }, 5000));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            box->reject();
        });
        ui::DesktopMessageBoxes desktop;
        desktop.informationQuestion(scan::StopQuestion());
        EXPECT_EQ(title.toUtf8(), row.title.toUtf8());
        EXPECT_EQ(text.toUtf8(), row.question.toUtf8());
        buttons.sort();
        QStringList expected = row.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);

        ::purge::TFShow show;
        const QStringList summary = {show.windowTitle(),       show.Label3D1->caption(),
                                     show.Label3D2->caption(), show.Label1->text(),
                                     show.Label2->text(),      show.Label5->text(),
                                     show.Button1->text()};
        EXPECT_EQ(summary, row.summary);
    }
}

} // namespace
