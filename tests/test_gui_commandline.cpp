// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The command line: the switch table, the order of several switches, the start-up splash, the
// batch messages, and the batch switches as real processes of the program.

#include "app/application.h"
#include "app/signalcloser.h"
#include "app/windowrun.h"
#include "core/settingsstore.h"
#include "engine/pass.h"
#include "engine/passstate.h"
#include "gui/helpform.h"
#include "gui/mainform.h"
#include "gui/messageboxes.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Waits, servicing events, until `done` holds or the time is up; tells whether it held.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
    // QTest::qWaitFor runs the event loop between checks, so queued calls, timers and deferred
    // closes can fire while the test waits. It returns false only when the time runs out and
    // `done` still does not hold.
    return QTest::qWaitFor(done, milliseconds);
}

// Answers every modal window that comes up as its "OK" would, after noting its class and
// calling `onModal` while it is still open.
class ModalWatcher {
public:
    // The timer fires every 5 ms from the event loop. That loop keeps running inside a modal
    // exec(), so a dialog opened by the code under test is found and accepted without blocking the
    // test. The watcher acts only while it lives, because its timer stops with it.
    explicit ModalWatcher(std::function<void()> onModal = {}) : onModal_(std::move(onModal)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(5);
    }
    // Holds the class names of the accepted dialogs, in the order they came up. A dialog is noted
    // once, because accept() hides it before the next poll.
    QStringList seen;

private:
    void poll() {
        // activeModalWidget() is null when no modal window is up. The visibility check skips a
        // dialog that has been accepted but whose exec() has not yet returned.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        seen << QString::fromLatin1(dialog->metaObject()->className());
        // onModal_ runs before accept(), so it sees the state while the dialog still blocks the
        // code that opened it. For example, it can check whether the junk still exists while the
        // help window is shown.
        if (onModal_)
            onModal_();
        dialog->accept();
    }
    std::function<void()> onModal_;
    QTimer timer_;
};

// Counts the requests to close the window.
class CloseCounter : public QObject {
public:
    int closes = 0;

protected:
    // Returning false lets every close event reach the window unchanged; the filter only counts
    // them.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

class CommandLineTest : public testsupport::HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        // The scripted fake stands in for the application's message boxes during each test, and
        // TearDown puts null back.
        app::ZirudaApplication::instance()->setMessageBoxes(&boxes);
        // A closed test window must not end the test program.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        if (form) {
            // The form is destroyed only after its pass has ended. A pass that never ends fails
            // the test after the wait, and the form is still reset.
            EXPECT_TRUE(waitUntil([this] { return form->runningPass() == nullptr; }));
        }
        form.reset();
        // Undoes SetUp in reverse order, before the base class tears down the hermetic folder.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        app::ZirudaApplication::instance()->setMessageBoxes(nullptr);
        HermeticTest::TearDown();
    }

    // Junk on the drive, and files in the temporary folder that no mask matches, so that only
    // the purge removes them.
    std::string junk() const { return driveDir() + "/sub/a.bak"; }
    std::string keeper() const { return driveDir() + "/keep.txt"; }
    std::string tempFile() const { return tmpDir() + "/job/x.dat"; }
    // Rows call this before each case, so every case starts with all five files, whatever an
    // earlier case deleted. keep.txt matches no mask, and y.log and x.dat lie in the temporary
    // folder.
    void makeFiles() {
        testsupport::writeFile(junk());
        testsupport::writeFile(driveDir() + "/B.TMP");
        testsupport::writeFile(keeper());
        testsupport::writeFile(tempFile());
        testsupport::writeFile(tmpDir() + "/y.log");
    }
    // Holds only when both matched files are gone; one file left makes it false.
    bool junkGone() const {
        return !testsupport::exists(junk()) && !testsupport::exists(driveDir() + "/B.TMP");
    }
    // The program as a process of its own: on the offscreen platform, C: the test's root.
    QProcessEnvironment programEnvironment() const {
        // Starts from the test's own environment and changes only the platform and the drive map.
        // The child then needs no display and sees the test's root as drive C:.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ZIRUDA_DRIVES", QString::fromStdString("C=" + root()));
        return environment;
    }
    // Also requires the job folder itself to be gone, so a purge that empties files but leaves the
    // folder does not count.
    bool tempEmptied() const {
        return !testsupport::exists(tempFile()) && !testsupport::exists(tmpDir() + "/job") &&
               !testsupport::exists(tmpDir() + "/y.log");
    }

    // Writes a flag at the root of the settings store; create() uses the name "C:" for the drive's
    // checked flag.
    static void setValue(const char* name, bool on) {
        settings::Settings store;
        store.writeBool("", name, on);
    }

    // The whole hermetic folder is drive C:, so that the temporary folder lies on it; the
    // drive is checked unless told otherwise.
    app::TForm1& create(QStringList parameters, bool checked = true) {
        // The checked flag is written before the window is made, so it is in place whenever the
        // window reads it.
        setValue("C:", checked);
        // A map that fails to parse records a failure, and the test goes on with an empty map
        // instead of aborting.
        auto drives = platform::DriveMap::parse("C=" + root());
        EXPECT_TRUE(drives.has_value());
        // The services and the form are members, declared in that order, so the form is destroyed
        // before the services and the fakes it was built on.
        services = std::make_unique<ui::Services>(ui::Services{
            boxes, beeper, shell, drives.value_or(platform::DriveMap()), std::move(parameters)});
        form = std::make_unique<app::TForm1>(*services);
        // A new counter for each window, so close events from an earlier row do not carry over.
        closes = std::make_unique<CloseCounter>();
        form->installEventFilter(closes.get());
        return *form;
    }

    // The window asked to close (once the handler has returned).
    bool closed() {
        // Needs both a counted close request and a hidden window, because the close arrives
        // through the event loop after FormActivate has returned.
        return waitUntil([this] { return closes->closes > 0 && !form->isVisible(); });
    }
    // Nothing asks the window to close while the queued requests would have arrived.
    bool staysOpen() {
        // True when no close event arrives within 100 ms. It shows absence only within that time.
        return !waitUntil([this] { return closes->closes > 0; }, 100);
    }

    testsupport::ScriptedBoxes boxes;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingShell shell;
    std::unique_ptr<ui::Services> services;
    std::unique_ptr<app::TForm1> form;
    std::unique_ptr<CloseCounter> closes;
};

// Suite names in lower case, as the test runner selects them.
using commandline = CommandLineTest;

// Each row builds a new window over new files. Batch mode holds exactly when a row cleans or
// purges. Case does not matter ("-E", "/e"). Only the first letter after the mark counts ("-Exyz"
// acts as -E). A switch after a non-switch still counts. Arguments that look like paths are not
// switches, even though they begin with "/". A look-alike letter from another alphabet is
// rejected.
TEST_F(commandline, SwitchTable) {
    struct Row {
        const char* name;
        QStringList parameters;
        bool cleans;
        bool purges;
        bool help;
    };
    const std::vector<Row> rows = {
        {"-E", {"-E"}, true, false, false},
        {"/e", {"/e"}, true, false, false},
        {"-Exyz acts as -E", {"-Exyz"}, true, false, false},
        {"-e then -t", {"-e", "-t"}, true, true, false},
        {"/e /t, as the logon entry has it", {"/e", "/t"}, true, true, false},
        {"-T", {"-T"}, false, true, false},
        {"/t", {"/t"}, false, true, false},
        {"-t then -e", {"-t", "-e"}, true, true, false},
        {"-? alone", {"-?"}, false, false, true},
        {"-x", {"-x"}, false, false, false},
        {"hello", {"hello"}, false, false, false},
        {"a lone dash", {"-"}, false, false, false},
        {"e without a dash", {"e"}, false, false, false},
        {"a Cyrillic Е", {QStringLiteral("-е")}, false, false, false},
        {"a switch after a non-switch", {"hello", "/E"}, true, false, false},
        // Paths are no switches, though they begin with "/".
        {"/etc/hosts", {"/etc/hosts"}, false, false, false},
        {"an existing folder, /tmp", {"/tmp"}, false, false, false},
        {"a missing path, /tmp/x", {"/tmp/x"}, false, false, false},
        {"a path beside a switch", {"/tmp", "-e"}, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFiles();
        auto& window = create(row.parameters);
        // The watcher must exist before FormActivate, because the help window is modal and would
        // otherwise block the call.
        ModalWatcher modals;
        // The results are checked right after this call returns, so the batch work must be done
        // inside it.
        window.FormActivate();
        const bool batch = row.cleans || row.purges;
        EXPECT_EQ(window.batchMode(), batch);
        EXPECT_EQ(junkGone(), row.cleans);
        EXPECT_EQ(tempEmptied(), row.purges);
        EXPECT_TRUE(testsupport::exists(keeper()));
        // Any parameter keeps the splash away; only "-?" shows a window.
        EXPECT_EQ(modals.seen, row.help ? QStringList{"ui::THelpForm"} : QStringList{});
        if (batch) {
            // A batch run minimizes the window, then asks it to close once the handler has
            // returned.
            EXPECT_TRUE(window.isMinimized());
            EXPECT_TRUE(closed());
        } else {
            EXPECT_TRUE(staysOpen());
        }
        // With the default masks and drive C: checked, no row shows any message box.
        EXPECT_TRUE(boxes.shown.empty());
        // Resetting the form here means TearDown's wait for the pass applies only to a form left
        // at the end of the test.
        form.reset();
    }
}

TEST_F(commandline, BatchCleaningHidesTheReportAndRunsOnTheCheckedDrives) {
    makeFiles();
    auto& window = create({"-e"});
    // The window is shown first, so the report widgets would be visible unless batch mode hid them
    // explicitly.
    window.show();
    window.FormActivate();
    for (const char* name : {"ControlBar1", "StringGrid1", "ListBox2"})
        EXPECT_TRUE(window.findChild<QWidget*>(name)->isHidden()) << name;
    // A null running pass right after FormActivate shows that the batch pass ran synchronously
    // inside the handler.
    EXPECT_EQ(window.runningPass(), nullptr) << "the pass ended before the handler returned";
    EXPECT_TRUE(junkGone());
    EXPECT_TRUE(closed());
    // Exactly one close request, not one per switch or per pass.
    EXPECT_EQ(closes->closes, 1);
}

TEST_F(commandline, HelpFirstThenTheCleaningPassThenClose) {
    makeFiles();
    auto& window = create({"-?", "-e"});
    bool junkWhileHelpShown = false;
    // The hook runs while the help window is open. If the junk still exists then, the help window
    // came before the cleaning pass.
    ModalWatcher modals([&] { junkWhileHelpShown = testsupport::exists(junk()); });
    window.FormActivate();
    EXPECT_EQ(modals.seen, QStringList{"ui::THelpForm"});
    EXPECT_TRUE(junkWhileHelpShown);
    EXPECT_TRUE(junkGone());
    EXPECT_TRUE(closed());
}

// With ConfirmEach on, each of the two junk files raises a warning question, and both are answered
// yes. The purge raises no box here, so the box count stays at 2. The temporary file still exists
// at the first question, which shows the purge had not yet run during the cleaning.
TEST_F(commandline, CleaningThenPurgeInThatOrderAndEachDeletionStillAsked) {
    makeFiles();
    setValue("ConfirmEach", true);
    auto& window = create({"-e", "-t"});
    std::vector<bool> tempKeptDuringQuestions;
    boxes.answers = {true, true};
    boxes.duringWarning = [&] {
        tempKeptDuringQuestions.push_back(testsupport::exists(tempFile()));
    };
    window.FormActivate();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].kind, testsupport::ShownBox::Warning);
    // ScriptedBoxes runs its hook on the first question only.
    EXPECT_EQ(tempKeptDuringQuestions, std::vector<bool>{true});
    EXPECT_TRUE(junkGone());
    EXPECT_TRUE(tempEmptied());
    EXPECT_TRUE(closed());
}

TEST_F(commandline, NothingToCleanShowsThePassMessageAndStillCloses) {
    struct Row {
        const char* name;
        bool masks;
        bool checked;
        QString message;
    };
    // Two ways the cleaning cannot start: no mask at all with the drive checked, or a mask but no
    // drive checked. Each shows its one pass message, keeps the junk, and the window still closes.
    for (const Row& row :
         std::vector<Row>{{"no mask", false, true, scan::NoMasksMessage()},
                          {"no drive checked", true, false, scan::NoDrivesMessage()}}) {
        SCOPED_TRACE(row.name);
        boxes.shown.clear();
        makeFiles();
        {
            settings::Settings store;
            settings::writeMaskList(store, row.masks
                                               ? std::vector<settings::MaskEntry>{{"*.bak", true}}
                                               : std::vector<settings::MaskEntry>{});
        }
        auto& window = create({"-E"}, row.checked);
        window.FormActivate();
        EXPECT_EQ(boxes.messages(), QStringList{row.message});
        EXPECT_TRUE(testsupport::exists(junk()));
        EXPECT_TRUE(closed());
        form.reset();
    }
}

TEST_F(commandline, SplashOnlyWithoutParametersAndWhenWanted) {
    struct Row {
        const char* name;
        // Rows with a null value leave the key unwritten; "0" writes false and "1" writes true.
        const char* showAbout; // nullptr: never written, as on a first start
        QStringList parameters;
        bool splash;
    };
    const std::vector<Row> rows = {
        {"first start", nullptr, {}, true},       {"ShowAbout 1", "1", {}, true},
        {"ShowAbout 0", "0", {}, false},          {"any parameter", "1", {"hello"}, false},
        {"an empty parameter", "1", {""}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            settings::Settings store;
            if (row.showAbout)
                store.writeBool("", "ShowAbout", row.showAbout[0] == '1');
        }
        auto& window = create(row.parameters);
        ModalWatcher modals;
        window.FormActivate();
        EXPECT_EQ(modals.seen, row.splash ? QStringList{"ui::TAboutBox"} : QStringList{});
        // None of these rows is a batch run, so the window must stay open.
        EXPECT_TRUE(staysOpen());
        EXPECT_FALSE(window.batchMode());
        form.reset();
    }
}

// Here the splash comes from real activation through show() and activateWindow(), not from a
// direct FormActivate call.
TEST_F(commandline, TheSplashComesWithTheFirstActivation) {
    auto& window = create({});
    ModalWatcher modals;
    window.show();
    window.activateWindow();
    EXPECT_TRUE(waitUntil([&] { return !modals.seen.isEmpty(); }));
    EXPECT_EQ(modals.seen, QStringList{"ui::TAboutBox"});
}

// Whatever box a signal finds open goes as if answered "Нет", and the window closes after it.
TEST(signalcloser, EachKindOfBoxIsAnsweredNoAndTheWindowCloses) {
    // The test windows get closed, and without this the last one to close would quit the test
    // program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ui::DesktopMessageBoxes boxes;
    struct Row {
        const char* name;
        std::function<bool(QWidget&)> open; // true: answered "Да" or accepted
    };
    const std::vector<Row> rows = {
        {"a message", [&](QWidget&) { return boxes.message(QStringLiteral("m")), false; }},
        {"a deletion question", [&](QWidget&) { return boxes.warningQuestion("q"); }},
        {"an information question", [&](QWidget&) { return boxes.informationQuestion("q"); }},
        {"the help window",
         [](QWidget& window) {
             ui::THelpForm help(&window);
             return help.exec() == QDialog::Accepted;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.show();
        // On a caught signal the closer ends the windowed run of `window`, which must also dismiss
        // the modal box opened over it.
        app::SignalCloser closer([&] { app::endWindowedRun(window); });
        // The signal is raised from the event loop 100 ms later, while the box is inside its
        // exec().
        QTimer::singleShot(100, [] { ::raise(SIGTERM); });
        // Should the signal leave the box open, the test fails instead of hanging.
        bool rescued = false;
        // After 10 s, every top-level dialog is rejected, so its exec() returns and the row fails
        // instead of hanging.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            rescued = true;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget))
                    dialog->done(QDialog::Rejected);
        });
        rescue.start(10000);
        // Every kind of box must report "not accepted" once the signal has closed it.
        EXPECT_FALSE(row.open(window));
        EXPECT_FALSE(rescued) << "the box stayed open";
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(closer.signalNumber(), SIGTERM);
    }
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

#ifdef ZIRUDA_BINARY
// The program itself, started as the logon entry starts it.
TEST_F(commandline, BatchSwitchesAsRealProcesses) {
    struct Row {
        const char* name;
        QStringList arguments;
        bool cleans;
        bool purges;
    };
    const std::vector<Row> rows = {
        {"ziruda -E", {"-E"}, true, false},
        {"ziruda -T", {"-T"}, false, true},
        {"ziruda /e /t", {"/e", "/t"}, true, true},
    };
    // Each row starts the real binary over new files. A run still going after 60 s is killed and
    // the test fails.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFiles();
        // Written before the process starts, so the child finds drive C: checked when it reads its
        // settings.
        setValue("C:", true);
        QProcess program;
        program.setProcessEnvironment(programEnvironment());
        program.start(QStringLiteral(ZIRUDA_BINARY), row.arguments);
        ASSERT_TRUE(program.waitForStarted());
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            FAIL() << "the program did not end on its own";
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // On a non-zero code, the child's standard error is printed with the failure.
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_EQ(junkGone(), row.cleans);
        EXPECT_EQ(tempEmptied(), row.purges);
        EXPECT_TRUE(testsupport::exists(keeper()));
    }
}

// Each kind of argument given to the program itself. The ones that start no batch job leave the
// program open, cleaning nothing, until SIGTERM ends it.
TEST_F(commandline, ArgumentsAsRealProcesses) {
    // If /tmp/x happens to exist on this machine, a path under the test's root is used instead, so
    // the row really tests a missing path.
    const std::string missing =
        testsupport::exists("/tmp/x") ? root() + "/missing/x" : std::string("/tmp/x");
    const auto ignoredLine = [](const std::string& argument) {
        return "ziruda: " + argument + ": a path, not a switch; ignored\n";
    };
    struct Row {
        std::string argument;
        bool endsByItself;
        bool cleans;
        bool purges;
        std::string err;
    };
    const std::vector<Row> rows = {
        {"/etc/hosts", false, false, false, ignoredLine("/etc/hosts")},
        {"/tmp", false, false, false, ignoredLine("/tmp")},
        {missing, false, false, false, ignoredLine(missing)},
        {"/e", true, true, false, ""},
        {"-Erase", true, true, false, ""},
        {"/t", true, false, true, ""},
        {"-?", false, false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        makeFiles();
        setValue("C:", true);
        // ShowAbout is off, so no About box comes up in the rows that leave the program open.
        setValue("ShowAbout", false);
        QProcess program;
        program.setProcessEnvironment(programEnvironment());
        program.start(QStringLiteral(ZIRUDA_BINARY), {QString::fromStdString(row.argument)});
        ASSERT_TRUE(program.waitForStarted());
        // Programs expected to stay open get 1.5 s. Ending within that time counts as a failure of
        // the row.
        const bool ended = program.waitForFinished(row.endsByItself ? 60000 : 1500);
        EXPECT_EQ(ended, row.endsByItself);
        if (!ended) {
            // terminate() sends SIGTERM. Such a program must then end normally with code 0, and is
            // killed only if it does not within 10 s.
            program.terminate();
            if (!program.waitForFinished(10000)) {
                program.kill();
                program.waitForFinished();
                ADD_FAILURE() << "SIGTERM did not end the program";
            }
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // Must match exactly. A path argument gives its one "ignored" line, and the switches, "-?"
        // among them, give nothing at all.
        EXPECT_EQ(program.readAllStandardError().toStdString(), row.err);
        EXPECT_EQ(junkGone(), row.cleans);
        EXPECT_EQ(tempEmptied(), row.purges);
        EXPECT_TRUE(testsupport::exists(keeper()));
    }
}
#endif

} // namespace
