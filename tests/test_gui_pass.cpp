// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "core/reportmodel.h"
#include "core/settingsstore.h"
#include "engine/pass.h"
#include "engine/passgate.h"
#include "gui/mainform.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::ShownBox;

namespace {

using FileHolder = testsupport::HeldOpenFile;

class PassTest : public testsupport::HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        for (const char* d : {"C", "D"})
            testsupport::makeDirs(drive(d));
        app::ZirudaApplication::instance()->setMessageBoxes(&boxes);
    }
    void TearDown() override {
        if (form && form->runningPass())
            waitForIdle();
        form.reset();
        app::ZirudaApplication::instance()->setMessageBoxes(nullptr);
        HermeticTest::TearDown();
    }

    std::string drive(const char* letter) const { return root() + "/drives/" + letter; }

    void setMasks(const std::vector<settings::MaskEntry>& masks) {
        settings::Settings store;
        settings::writeMaskList(store, masks);
    }
    void setSwitch(const char* name, bool on) {
        settings::Settings store;
        store.writeBool("", name, on);
    }

    // Creates the window over drives C: and D: with the given drives checked.
    app::TForm1& create(const std::string& checked = "C") {
        {
            settings::Settings store;
            for (const char* d : {"C:", "D:"})
                store.writeBool("", d, checked.find(d[0]) != std::string::npos);
        }
        auto drives = platform::DriveMap::parse("C=" + drive("C") + ";D=" + drive("D"));
        services = std::make_unique<ui::Services>(
            ui::Services{boxes, beeper, shell, *drives, {QStringLiteral("-x")}, journal});
        form = std::make_unique<app::TForm1>(*services);
        form->FormActivate();
        return *form;
    }

    void waitForIdle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->runningPass() == nullptr; }, 20000))
            << "the pass did not end";
    }

    // Keeps the window's thread going until the worker has raised `flag`.
    static bool waitFor(const std::atomic<bool>& flag) {
        return QTest::qWaitFor([&flag] { return flag.load(); }, 10000);
    }

    QStringList run(int killMode) {
        killMode == 0 ? form->N2Click() : form->N3Click();
        waitForIdle();
        return lines();
    }

    QStringList lines() const {
        const QAbstractItemModel* model = form->findChild<QTableView*>("StringGrid1")->model();
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString();
        return out;
    }

    bool idle() const {
        return form->findChild<QToolButton*>("SpeedButton2")->isEnabled() &&
               !form->findChild<QToolButton*>("SpeedButton11")->isEnabled() &&
               form->findChild<QWidget*>("CheckListBox1")->isEnabled();
    }

    QString path(const char* windows) const { return QString::fromUtf8(windows); }

    testsupport::ScriptedBoxes boxes;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingShell shell;
    std::unique_ptr<ui::Services> services;
    std::unique_ptr<app::TForm1> form;
    platform::Journal* journal = nullptr; // none unless a test gives one
};

const QString Header = QString(27, u'=') + " И Т О Г И " + QString(40, u'=');
const QString Footer = QString(78, u'=');
const QString Hint = QString(16, u' ') + "-!!!- Вызовите уборку -!!!-";

TEST_F(PassTest, SearchWalksFilesMaskByMaskThenEachSubtreeAcrossDrives) {
    testsupport::writeFile(drive("C") + "/a.bak", "12345");
    testsupport::writeFile(drive("C") + "/B.TMP", "1");
    testsupport::writeFile(drive("C") + "/keep.txt");
    testsupport::writeFile(drive("C") + "/sub/c.Bak", std::string(2048, 'x'));
    testsupport::writeFile(drive("C") + "/sub/deep/d.tmp");
    testsupport::makeDirs(drive("C") + "/sub/deep/folder.bak"); // a folder is never a hit
    testsupport::writeFile(drive("D") + "/e.tmp", "xx");
    setMasks({{"*.bak", true}, {"*.tmp", true}});
    create("CD");
    EXPECT_EQ(run(0), (QStringList{
                          "Нашел: C:\\a.bak",
                          "Нашел: C:\\B.TMP",
                          "Нашел: C:\\sub\\c.Bak",
                          "Нашел: C:\\sub\\deep\\d.tmp",
                          "Нашел: D:\\e.tmp",
                          Header,
                          "-=[Диск C]=- Прошел: 3 каталога",
                          "             Нашел:  4 мешка  мусора.  Размер: 2 Kb",
                          "-=[Диск D]=- Прошел: 0 каталогов",
                          "             Нашел:  1 мешок  мусора.  Размер: 2 Kb",
                          Footer,
                          Hint,
                      }));
    EXPECT_TRUE(idle());
    EXPECT_EQ(beeper.beeps, 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form->passState().DriveTally['C' - 'A'], (scan::DriveTallyRecord{4, 3, 2048 + 7}));
    EXPECT_EQ(form->passState().DriveTally['D' - 'A'], (scan::DriveTallyRecord{1, 0, 2048 + 9}));
    EXPECT_TRUE(testsupport::exists(drive("C") + "/a.bak")); // a search deletes nothing
}

TEST_F(PassTest, EveryBranchOfATreeIsWalked) {
    for (const char* file : {"/one/a.bak", "/one/deep/b.bak", "/one/deep/er/c.bak", "/two/d.bak",
                             "/two/x/y/e.bak", "/two/x/z/f.bak", "/three/g.bak"})
        testsupport::writeFile(drive("C") + file);
    setMasks({{"*.bak", true}});
    create();
    QStringList hits = run(0).mid(0, 7);
    hits.sort();
    EXPECT_EQ(hits, (QStringList{"Нашел: C:\\one\\a.bak", "Нашел: C:\\one\\deep\\b.bak",
                                 "Нашел: C:\\one\\deep\\er\\c.bak", "Нашел: C:\\three\\g.bak",
                                 "Нашел: C:\\two\\d.bak", "Нашел: C:\\two\\x\\y\\e.bak",
                                 "Нашел: C:\\two\\x\\z\\f.bak"}));
    EXPECT_EQ(lines().at(8), "-=[Диск C]=- Прошел: 8 каталогов");
}

TEST_F(PassTest, HiddenReadOnlyAndOddEntriesAreMatched) {
    testsupport::writeFile(drive("C") + "/.hidden.bak");
    testsupport::writeFile(drive("C") + "/ro.bak");
    std::filesystem::permissions(drive("C") + "/ro.bak", std::filesystem::perms::owner_read);
    testsupport::makeDirs(drive("C") + "/.hiddenfolder");
    testsupport::writeFile(drive("C") + "/.hiddenfolder/in.bak");
    ASSERT_EQ(::mkfifo((drive("C") + "/pipe.bak").c_str(), 0644), 0);
    setMasks({{"*.bak", true}});
    create();
    QStringList found = run(1).mid(0, 4);
    found.sort();
    EXPECT_EQ(found, (QStringList{"Ошибка удаления: C:\\pipe.bak", "Удаляю: C:\\.hidden.bak",
                                  "Удаляю: C:\\.hiddenfolder\\in.bak", "Удаляю: C:\\ro.bak"}));
    EXPECT_FALSE(testsupport::exists(drive("C") + "/ro.bak"));
    EXPECT_TRUE(testsupport::exists(drive("C") + "/pipe.bak"));
    EXPECT_EQ(lines().at(6), "             Убрал:  3 мешка  мусора.  Размер: 0 Kb");
}

TEST_F(PassTest, AFileMatchingTwoMasksIsHandledOncePerMask) {
    testsupport::writeFile(drive("C") + "/a.bak", std::string(1024, 'x'));
    setMasks({{"*.bak", true}, {"a*", true}});
    create();
    EXPECT_EQ(run(0).mid(0, 2), (QStringList{"Нашел: C:\\a.bak", "Нашел: C:\\a.bak"}));
    EXPECT_EQ(lines().at(4), "             Нашел:  2 мешка  мусора.  Размер: 2 Kb");

    {
        FileHolder holder(drive("C") + "/a.bak");
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(run(1).mid(0, 2),
                  (QStringList{"Ошибка удаления: C:\\a.bak", "Ошибка удаления: C:\\a.bak"}));
        EXPECT_EQ(lines().at(4), "             Убрал:  0 мешков мусора.  Размер: 0 Kb");
        EXPECT_TRUE(testsupport::exists(drive("C") + "/a.bak"));
    }
    EXPECT_EQ(run(1).mid(0, 2), (QStringList{"Удаляю: C:\\a.bak", Header}));
    EXPECT_FALSE(testsupport::exists(drive("C") + "/a.bak"));
}

TEST_F(PassTest, LinksAreRemovedNeverFollowed) {
    testsupport::writeFile(root() + "/outside/target.txt", "keep");
    testsupport::writeFile(root() + "/outside/inner.bak", "keep");
    std::filesystem::create_symlink(root() + "/outside/target.txt", drive("C") + "/link.bak");
    std::filesystem::create_directory_symlink(root() + "/outside", drive("C") + "/folder");
    setMasks({{"*.bak", true}});
    create();
    EXPECT_EQ(run(1).mid(0, 3),
              (QStringList{"Удаляю: C:\\link.bak", Header, "-=[Диск C]=- Прошел: 0 каталогов"}));
    EXPECT_FALSE(testsupport::exists(drive("C") + "/link.bak"));
    EXPECT_EQ(testsupport::readFile(root() + "/outside/target.txt"), "keep");
    EXPECT_TRUE(testsupport::exists(root() + "/outside/inner.bak"));
}

TEST_F(PassTest, NothingToLookForOrNowhereToLook) {
    struct Row {
        const char* label;
        std::function<void()> prepare;
        std::string checked;
        QString message;
    };
    const std::vector<Row> rows = {
        {"count 0", [this] { setMasks({}); }, "C", scan::NoMasksMessage()},
        {"count 256",
         [this] {
             settings::Settings store;
             store.writeInteger("ToKill", "", 256);
         },
         "C", scan::NoMasksMessage()},
        {"no drive checked",
         [this] {
             setMasks({{"*.bak", true}});
         },
         "", scan::NoDrivesMessage()},
    };
    testsupport::writeFile(drive("C") + "/a.bak");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        boxes.shown.clear();
        row.prepare();
        create(row.checked);
        EXPECT_EQ(run(1), QStringList{QString()});
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, ShownBox::Message);
        EXPECT_EQ(boxes.shown[0].text, row.message);
        EXPECT_TRUE(idle());
        EXPECT_TRUE(testsupport::exists(drive("C") + "/a.bak"));
    }
    EXPECT_TRUE(scan::NoMasksMessage().contains(QString(53, u' ') + "\"Дамовая Пика\"\n\r\n\r"));
}

TEST_F(PassTest, UncheckedMasksFindNothing) {
    testsupport::writeFile(drive("C") + "/a.bak");
    setMasks({{"*.bak", false}, {"*.tmp", false}});
    create();
    EXPECT_EQ(run(0), (QStringList{Header, "-=[Диск C]=- Прошел: 0 каталогов",
                                   "             Нашел:  0 мешков мусора.  Размер: 0 Kb", Footer}));
}

TEST_F(PassTest, StoreErrorsAndBrokenMaskListsEndThePassSilently) {
    testsupport::writeFile(drive("C") + "/a.bak");
    setMasks({{"*.bak", true}});
    {
        platform::RegKey key;
        platform::RegKey::create(platform::RegRoot::CurrentUser, settings::SettingsKey, key);
        key.setValue("ConfirmEach", platform::REG_DWORD, std::vector<uint8_t>{1, 0, 0, 0});
    }
    create();
    EXPECT_EQ(run(1), QStringList{QString()});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(idle());

    setSwitch("ConfirmEach", false);
    {
        settings::Settings store;
        store.writeInteger("ToKill", "", 3); // more than the one mask present
    }
    EXPECT_EQ(run(1), QStringList{QString()});
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(idle());
    EXPECT_TRUE(testsupport::exists(drive("C") + "/a.bak"));
}

TEST_F(PassTest, BatchModeDeletesAndCountsButWritesNothing) {
    testsupport::writeFile(drive("C") + "/a.bak", "abc");
    testsupport::writeFile(drive("C") + "/sub/b.bak");
    setMasks({{"*.bak", true}});
    create();
    form->setBatchMode(true);
    EXPECT_EQ(run(1), QStringList{QString()});
    EXPECT_EQ(beeper.beeps, 0);
    EXPECT_FALSE(testsupport::exists(drive("C") + "/a.bak"));
    EXPECT_FALSE(testsupport::exists(drive("C") + "/sub/b.bak"));
    EXPECT_EQ(form->passState().DriveTally['C' - 'A'], (scan::DriveTallyRecord{2, 1, 4}));
}

TEST_F(PassTest, ConfirmEachAsksWithTheNewRowAlreadyShown) {
    testsupport::writeFile(drive("C") + "/a.bak");
    testsupport::writeFile(drive("C") + "/sub/b.bak");
    setMasks({{"*.bak", true}});
    setSwitch("ConfirmEach", true);
    create();
    QStringList seenDuringQuestion;
    boxes.answers = {false, true};
    boxes.duringWarning = [&] { seenDuringQuestion = lines(); };
    run(1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].kind, ShownBox::Warning);
    EXPECT_EQ(boxes.shown[0].text, "Вы хотите удалить файл\n\r\"C:\\a.bak\"?");
    EXPECT_EQ(seenDuringQuestion, QStringList{QString()}); // the row opened for the file
    EXPECT_EQ(lines().mid(0, 2), (QStringList{"Нашел: C:\\a.bak", "Удаляю: C:\\sub\\b.bak"}));
    EXPECT_EQ(lines().at(4), "             Убрал:  1 мешок  мусора.  Размер: 0 Kb");
    EXPECT_TRUE(testsupport::exists(drive("C") + "/a.bak"));
    EXPECT_FALSE(testsupport::exists(drive("C") + "/sub/b.bak"));
}

TEST_F(PassTest, StopConfirmedBeforeTheFirstHit) {
    testsupport::writeFile(drive("C") + "/a.bak");
    setMasks({{"*.bak", true}});
    create();
    boxes.answers = {true};
    form->N2Click();
    form->N2Click(); // a second start while one runs: one beep, nothing else
    EXPECT_EQ(beeper.beeps, 1);
    form->SpeedButton11Click();
    waitForIdle();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, ShownBox::Information);
    EXPECT_EQ(boxes.shown[0].text, "Вы хотите остановить очистку?");
    EXPECT_EQ(lines(), scan::stopBanner());
    EXPECT_EQ(lines()[1], QString(21, u'=') + " ПРЕРВАНО ПОЛЬЗОВАТЕЛЕМ " + QString(21, u'='));
    EXPECT_EQ(beeper.beeps, 2);
    EXPECT_TRUE(idle());
}

TEST_F(PassTest, StopRefusedLetsThePassFinish) {
    testsupport::writeFile(drive("C") + "/a.bak");
    setMasks({{"*.bak", true}});
    create();
    const QStringList unpaused = run(0);
    boxes.answers = {false};
    form->N2Click();
    form->SpeedButton11Click();
    waitForIdle();
    EXPECT_EQ(lines(), unpaused);
    EXPECT_TRUE(idle());
}

TEST_F(PassTest, StopConfirmedWhileADeletionQuestionIsOpen) {
    testsupport::writeFile(drive("C") + "/a.bak");
    testsupport::writeFile(drive("C") + "/sub/b.bak");
    setMasks({{"*.bak", true}});
    setSwitch("ConfirmEach", true);
    create();
    const scan::DriveTallyRecord before{77, 77, 77};
    form->passState().DriveTally['C' - 'A'] = before;
    boxes.answers = {true}; // the stop question
    boxes.duringWarning = [&] { form->SpeedButton11Click(); };
    run(1);
    // The row opened for the file was still empty, so the banner begins in it.
    EXPECT_EQ(lines(), scan::stopBanner());
    EXPECT_TRUE(testsupport::exists(drive("C") + "/a.bak"));
    EXPECT_TRUE(testsupport::exists(drive("C") + "/sub/b.bak"));
    EXPECT_EQ(form->passState().DriveTally['C' - 'A'], before);
    EXPECT_TRUE(idle());
    // The next pass runs normally.
    boxes.answers = {true, true};
    run(1);
    EXPECT_FALSE(testsupport::exists(drive("C") + "/a.bak"));
}

TEST_F(PassTest, TheStopQuestionComesAtOnceWhileTheWorkerIsHeldInAFolder) {
    testsupport::writeFile(drive("C") + "/a.bak");
    testsupport::writeFile(drive("C") + "/sub/b.bak");
    testsupport::writeFile(drive("C") + "/sub2/c.bak");
    setMasks({{"*.bak", true}});
    create();
    std::atomic<bool> held{false}, release{false};
    // A folder that takes long to read, as on a slow network drive.
    form->setPassFolderSeam([&] {
        held = true;
        for (int i = 0; i < 1000 && !release; ++i)
            QThread::msleep(10);
    });
    boxes.answers = {true};
    form->N3Click();
    ASSERT_TRUE(waitFor(held));
    form->SpeedButton11Click();
    EXPECT_FALSE(release) << "the question waited for the worker";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, scan::StopQuestion());
    release = true;
    waitForIdle();
    EXPECT_EQ(lines().mid(lines().size() - 3), scan::stopBanner());
    EXPECT_FALSE(testsupport::exists(drive("C") + "/a.bak"));
    // Nothing is deleted once the stop was confirmed, though the worker read on after it.
    EXPECT_TRUE(testsupport::exists(drive("C") + "/sub/b.bak"));
    EXPECT_TRUE(testsupport::exists(drive("C") + "/sub2/c.bak"));
    EXPECT_TRUE(idle());
}

TEST_F(PassTest, ExitDuringACleaningPassStopsItAndWaitsForTheWorker) {
    for (int folder = 0; folder < 40; ++folder)
        for (int file = 0; file < 20; ++file)
            testsupport::writeFile(drive("C") + "/f" + std::to_string(folder) + "/" +
                                   std::to_string(file) + ".bak");
    setMasks({{"*.bak", true}});
    create();
    const auto junkLeft = [&] {
        int left = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drive("C")))
            left += entry.is_regular_file();
        return left;
    };
    std::atomic<int> folders{0};
    std::atomic<bool> held{false};
    form->setPassFolderSeam([&] {
        if (++folders == 10) {
            held = true;
            QThread::msleep(300); // the close is asked for meanwhile
        }
    });
    const bool quits = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    form->N3Click();
    ASSERT_TRUE(waitFor(held));
    const int leftWhenAsked = junkLeft();
    form->N5Click(); // "Выход", Alt+X
    // The close returns once the worker has ended, and nothing was deleted after it was asked.
    ASSERT_NE(form->runningPass(), nullptr);
    EXPECT_TRUE(form->runningPass()->finished());
    EXPECT_EQ(junkLeft(), leftWhenAsked);
    EXPECT_GT(leftWhenAsked, 0);
    EXPECT_LT(leftWhenAsked, 800);
    waitForIdle();
    QGuiApplication::setQuitOnLastWindowClosed(quits);
}

// Escape asks the stop question exactly as the stop button does, while the pass waits on a
// deletion question; the purge's key does nothing while the pass runs.
TEST_F(PassTest, EscapeStopsAPassAndCtrlTWaitsForItsEnd) {
    testsupport::writeFile(drive("C") + "/a.bak");
    setMasks({{"*.bak", true}});
    setSwitch("ConfirmEach", true);
    create();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    boxes.answers = {true}; // the stop question
    bool purgeAsked = true;
    boxes.duringWarning = [&] {
        QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
        purgeAsked = QTest::qWaitFor([&] { return boxes.shown.size() > 1; }, 300);
        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.shown.size() > 1; }, 5000));
    };
    run(1);
    EXPECT_FALSE(purgeAsked);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].kind, ShownBox::Information);
    EXPECT_EQ(boxes.shown[1].text, "Вы хотите остановить очистку?");
    EXPECT_EQ(lines(), scan::stopBanner());
    EXPECT_TRUE(testsupport::exists(drive("C") + "/a.bak"));
    EXPECT_TRUE(idle());
}

TEST_F(PassTest, AJournalThatCannotBeWrittenChangesNothingOfThePass) {
    const auto makeJunk = [&] {
        testsupport::writeFile(drive("C") + "/a.bak", "abc");
        testsupport::writeFile(drive("C") + "/sub/b.bak");
    };
    setMasks({{"*.bak", true}});
    makeJunk();
    create();
    const QStringList unjournalled = run(1);
    form.reset();

    // Its folder lies below a file, which no one can create, root included.
    testsupport::writeFile(root() + "/not-a-folder");
    std::vector<std::string> complaints;
    platform::Journal broken(root() + "/not-a-folder/ziruda", {},
                             [&](std::string_view line) { complaints.emplace_back(line); });
    journal = &broken;
    makeJunk();
    create();
    EXPECT_EQ(run(1), unjournalled);
    EXPECT_FALSE(testsupport::exists(drive("C") + "/a.bak"));
    EXPECT_EQ(complaints.size(), 1u);
    EXPECT_FALSE(broken.enabled());
    form.reset();
    journal = nullptr;
}

TEST(PassGate, AStopCarriesOutWhatWasQueuedBeforeItAndNothingAfter) {
    scan::PassGate gate;
    QStringList done;
    gate.post([&] { done << "before"; });
    gate.pause(); // returns at once: nothing waits for a worker
    gate.stop();
    gate.post([&] { done << "after"; });
    gate.flush();
    EXPECT_EQ(done, QStringList{"before"});
    EXPECT_THROW(gate.checkpoint(), scan::PassStopped);
    EXPECT_THROW(gate.call([] {}), scan::PassStopped);
}

// Each kind of question the worker asks, stopped while its box is open: the worker is released,
// unwinds and ends before the box returns, so whatever the box then answers must land in the
// gate's own storage. Run under AddressSanitizer with detect_stack_use_after_return=1, a write
// into the ended worker's frame is reported here.
TEST(PassGate, AStopWhileAQuestionIsOpenLeavesTheEndedWorkerAlone) {
    using Ask = std::function<void(scan::PassGate&, const std::function<void()>&)>;
    struct Row {
        const char* label;
        Ask ask;
    };
    const std::vector<Row> rows = {
        {"message",
         [](scan::PassGate& gate, const std::function<void()>& whileOpen) {
             const QString text(200, u'm');
             gate.call([whileOpen, text] { whileOpen(); });
         }},
        {"checked drives",
         [](scan::PassGate& gate, const std::function<void()>& whileOpen) {
             (void)gate.callFor<QString>([whileOpen] {
                 whileOpen();
                 return QString(200, u'd');
             });
         }},
        {"deletion",
         [](scan::PassGate& gate, const std::function<void()>& whileOpen) {
             (void)gate.callFor<bool>([whileOpen, question = QString(200, u'q')] {
                 whileOpen();
                 return !question.isEmpty();
             });
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        scan::PassGate gate;
        std::atomic<bool> released{false};
        std::jthread worker;
        bool openedAndEnded = false;
        // The user confirms a stop while the box is open; the box returns only once the worker
        // has ended.
        const std::function<void()> whileOpen = [&] {
            gate.stop();
            openedAndEnded = QTest::qWaitFor([&] { return released.load(); }, 5000);
            if (openedAndEnded)
                worker.join();
        };
        worker = std::jthread([&] {
            try {
                row.ask(gate, whileOpen);
            } catch (const scan::PassStopped&) {
                released = true;
            }
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return released.load() && !worker.joinable(); }, 5000));
        EXPECT_TRUE(openedAndEnded);
        gate.flush(); // nothing is left to answer
    }
}

TEST(Totals, TheExampleLineForLine) {
    std::array<scan::DriveTallyRecord, 26> tally{};
    tally['C' - 'A'] = {5, 1234, 20480};
    tally['D' - 'A'] = {12, 1, 20480 + 1048576}; // the running total
    EXPECT_EQ(
        scan::totalsSection(0, "CD", tally, 17),
        (QStringList{Header, "-=[Диск C]=- Прошел: 1234 каталога",
                     "             Нашел:  5 мешков мусора.  Размер: 20 Kb",
                     "-=[Диск D]=- Прошел: 1 каталог",
                     "             Нашел: 12 мешков мусора.  Размер: 1044 Kb", Footer, Hint}));
    EXPECT_EQ(scan::totalsSection(1, "C", tally, 5).last(), Footer); // no hint when cleaning
    EXPECT_EQ(scan::totalsSection(0, "C", {}, 0).last(), Footer);    // nor without hits
}

TEST(Totals, EndingsAndSizes) {
    struct Row {
        uint64_t n;
        const char* phrase;
        const char* folderEnding;
    };
    const std::vector<Row> rows = {
        {0, " мешков мусора.", "ов"},  {1, " мешок  мусора.", ""},
        {2, " мешка  мусора.", "а"},   {3, " мешка  мусора.", "а"},
        {4, " мешка  мусора.", "а"},   {5, " мешков мусора.", "ов"},
        {11, " мешков мусора.", "ов"}, {15, " мешков мусора.", "ов"},
        {19, " мешков мусора.", "ов"}, {21, " мешок  мусора.", ""},
        {22, " мешка  мусора.", "а"},  {100, " мешков мусора.", "ов"},
        {111, " мешок  мусора.", ""},  {112, " мешка  мусора.", "а"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.n);
        const QString count = QStringLiteral("%1").arg(row.n, 2);
        EXPECT_EQ(scan::meshok(count), QString::fromUtf8(row.phrase));
        EXPECT_EQ(scan::folderEnding(row.n), QString::fromUtf8(row.folderEnding));
    }
    std::array<scan::DriveTallyRecord, 26> tally{};
    const auto sizeLine = [&](int64_t bytes) {
        tally[2] = {1, 70000, bytes};
        return scan::totalsSection(1, "C", tally, 1);
    };
    EXPECT_TRUE(sizeLine(1023)[2].endsWith("Размер: 0 Kb"));
    EXPECT_TRUE(sizeLine(1024)[2].endsWith("Размер: 1 Kb"));
    EXPECT_TRUE(sizeLine(3LL << 30)[2].endsWith("Размер: 3145728 Kb"));
    EXPECT_EQ(sizeLine(0)[1], "-=[Диск C]=- Прошел: 70000 каталогов");
    tally[2] = {123, 0, 0};
    EXPECT_EQ(scan::totalsSection(1, "C", tally, 1)[2],
              "             Убрал: 123 мешка  мусора.  Размер: 0 Kb");
}

} // namespace
