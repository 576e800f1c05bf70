// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Runs without a display: the message boxes as lines on standard error, "--help" and
// "--version", and the batch switches as real processes with no display at all, with one that
// refuses, and with a real one.

#include "app/stderrboxes.h"
#include "core/settingsstore.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"
#include "tests/support/xserver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Suite names in lower case, as the test runner selects them.
TEST(stderrboxes, EachBoxIsOneLineAndEveryQuestionIsAnsweredNo) {
    // Each box becomes one line. Line breaks, with the blank lines and leading spaces around them,
    // collapse to single spaces; spaces inside a line, like the two in the path, are kept. For
    // example, "a\nb\rc" becomes "a b c". Questions get a fixed answer suffix, and the deletion
    // question says what happens to the file.
    enum Kind { Message, Warning, Information };
    struct Row {
        const char* name;
        Kind kind;
        QString text;
        std::string line;
    };
    const std::vector<Row> rows = {
        {"a message with a line break", Message,
         QStringLiteral(
             "***** ОШИБКА БЕЗОПАСНОСТИ!!! *****\n\rНе найден каталог временных файлов!"),
         "ziruda: ***** ОШИБКА БЕЗОПАСНОСТИ!!! ***** Не найден каталог временных файлов!"},
        {"the deletion question keeps the spaces of its path", Warning,
         QStringLiteral("Вы хотите удалить файл\n\r\"C:\\два  пробела.bak\"?"),
         "ziruda: Вы хотите удалить файл \"C:\\два  пробела.bak\"? — Нет: файл остаётся"},
        {"a centred question with empty lines", Information,
         QStringLiteral("          ВНИМАНИЕ!\n\r\n\rПапка будет очищена!\n\r\n\r     Продолжить?"),
         "ziruda: ВНИМАНИЕ! Папка будет очищена! Продолжить? — Нет"},
        {"a stray line feed or carriage return", Message, QStringLiteral("a\nb\rc"),
         "ziruda: a b c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> lines;
        // The sink collects the lines, so nothing has to be read back from standard error.
        ui::StderrMessageBoxes boxes([&](std::string_view line) { lines.emplace_back(line); });
        switch (row.kind) {
        case Message:
            boxes.message(row.text);
            break;
        case Warning:
            // Both kinds of question report false, which is the "no" answer.
            EXPECT_FALSE(boxes.warningQuestion(row.text));
            break;
        case Information:
            EXPECT_FALSE(boxes.informationQuestion(row.text));
            break;
        }
        EXPECT_EQ(lines, std::vector<std::string>{row.line});
    }
}

#ifdef ZIRUDA_BINARY

// The defaults describe a run that never started: CrashExit and code -1 stay when waitForStarted()
// fails.
struct Finished {
    bool ended = false; // by itself, within the time allowed
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    std::string out;
    std::string err;
};

class HeadlessTest : public testsupport::HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        // Every test starts with the files in place; rows that delete some call makeFiles() again.
        makeFiles();
    }

    // Junk and a keeper on drive C:, and a file in the temporary folder, which lies outside
    // every drive.
    void makeFiles() {
        testsupport::writeFile(junk());
        testsupport::writeFile(driveDir() + "/B.TMP");
        testsupport::writeFile(keeper());
        testsupport::writeFile(tempFile());
    }
    std::string junk() const { return driveDir() + "/sub/a.bak"; }
    std::string keeper() const { return driveDir() + "/keep.txt"; }
    std::string tempFile() const { return tmpDir() + "/job/x.dat"; }
    bool junkGone() const {
        return !testsupport::exists(junk()) && !testsupport::exists(driveDir() + "/B.TMP");
    }

    static void setValue(const char* name, bool on) {
        settings::Settings store;
        store.writeBool("", name, on);
    }

    // This test's hermetic environment without any display or chosen platform.
    static QProcessEnvironment noDisplay() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these four gone, the toolkit has no display or platform to choose, and the program
        // must find out by itself that it runs headless.
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            environment.remove(QLatin1String(name));
        return environment;
    }

    // The default environment is built anew at each call. On a timeout the process is killed,
    // `ended` stays false, and its output is still collected.
    static Finished runProgram(const QStringList& arguments,
                               const QProcessEnvironment& environment = noDisplay()) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZIRUDA_BINARY), arguments);
        Finished result;
        if (!program.waitForStarted())
            return result;
        result.ended = program.waitForFinished(60000);
        if (!result.ended) {
            program.kill();
            program.waitForFinished();
        }
        result.status = program.exitStatus();
        result.code = program.exitCode();
        result.out = program.readAllStandardOutput().toStdString();
        result.err = program.readAllStandardError().toStdString();
        return result;
    }

    // Splits on '\n'. A trailing newline adds no empty last entry, and empty text gives none. For
    // example, "a\nb\n" and "a\nb" both give {"a", "b"}.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        if (start < text.size())
            out.push_back(text.substr(start));
        return out;
    }
};

using headless = HeadlessTest;

// "--help" and "--version" are answered before any switch runs and need no display. The junk
// survives every row, even with "-E" before "--version", and of "--help --version" only the first
// is answered.
TEST_F(headless, HelpAndVersionAnswerOnStandardOutputWithoutADisplay) {
    setValue("C:", true);
    const std::string version = "ziruda 0.0.3.10\n";
    struct Row {
        const char* name;
        QStringList arguments;
        bool help;
    };
    const std::vector<Row> rows = {
        {"--version", {"--version"}, false},
        {"--help", {"--help"}, true},
        {"before any switch runs", {"-E", "--version"}, false},
        {"the first of the two", {"--help", "--version"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Finished run = runProgram(row.arguments);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(junkGone());
        if (!row.help) {
            EXPECT_EQ(run.out, version);
            continue;
        }
        // The expected journal path is built from the test's state folder, so the usage text must
        // print the path the environment gives, not a fixed one.
        for (const std::string& part :
             {std::string("Usage: ziruda"), std::string("  -?  "), std::string("  -E  "),
              std::string("  -T  "), std::string("  0  the job ran and nothing failed"),
              std::string("  1  the job ran, but some file or folder could not be deleted"),
              std::string("  2  the job could not run at all"), std::string("ZIRUDA_DRIVES"),
              std::string("TMPDIR"), std::string("XDG_CONFIG_HOME"), std::string("XDG_STATE_HOME"),
              stateDir() + "/ziruda/journal.tsv"})
            EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    }
}

// An X display number that nothing serves.
std::string deadDisplay() {
    // Returns the first display number from 4000 upward with no X socket file, so nothing listens
    // there and opening it fails. Where the socket folder is missing, that is :4000.
    for (int number = 4000;; ++number)
        if (!testsupport::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            return ":" + std::to_string(number);
}

TEST_F(headless, BatchRunsGoOnWithoutWindowsAndNeverWait) {
    const std::string securityLine =
        "ziruda: ***** ОШИБКА БЕЗОПАСНОСТИ!!! ***** Не найден каталог временных файлов!";
    const std::string keptLine = "? — Нет: файл остаётся";
    enum Display { None, Refused, OffscreenByUser };
    struct Row {
        const char* name;
        QStringList arguments;
        Display display;
        bool confirmEach;
        bool cleans;
        // Compared as sorted lists, so order does not matter but each line must appear.
        std::vector<std::string> errorLines; // exactly these, in any order; empty: none at all
        bool anyMoreErrorLines;              // the toolkit's own complaints may come first
        int code;
    };
    const std::vector<Row> rows = {
        {"-E cleans and says nothing", {"-E"}, None, false, true, {}, false, 0},
        {"-E with ConfirmEach keeps every file",
         {"-E"},
         None,
         true,
         false,
         {"ziruda: Вы хотите удалить файл \"C:\\B.TMP\"" + keptLine,
          "ziruda: Вы хотите удалить файл \"C:\\sub\\a.bak\"" + keptLine},
         false,
         0},
        {"-? -E: no help window, then the pass",
         {"-?", "/e"},
         None,
         false,
         true,
         {"ziruda: -?: no help window without a display; \"ziruda --help\" prints the usage"},
         false,
         0},
        // Still the temporary folder, known by its POSIX path.
        {"-T with the temporary folder outside every drive",
         {"-T"},
         None,
         false,
         false,
         {},
         false,
         0},
        {"-E on a display that refuses",
         {"-E"},
         Refused,
         false,
         true,
         {"ziruda: the display cannot be opened; the batch run goes on without windows"},
         true,
         0},
        {"-T on the offscreen platform chosen by the user",
         {"-T"},
         OffscreenByUser,
         false,
         false,
         {},
         true,
         0},
        {"-T with a link as TMPDIR", {"-T"}, None, false, false, {securityLine}, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFiles();
        setValue("C:", true);
        setValue("ConfirmEach", row.confirmEach);
        QProcessEnvironment environment = noDisplay();
        // Refused points DISPLAY at a display no server answers. OffscreenByUser sets the platform
        // explicitly, as a user might.
        if (row.display == Refused)
            environment.insert("DISPLAY", QString::fromStdString(deadDisplay()));
        if (row.display == OffscreenByUser)
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        // The row is picked by its name. TMPDIR becomes a symbolic link to the real temporary
        // folder, and the run must refuse with the security line and code 2. Any earlier link is
        // removed first, because creating the link over an existing one fails.
        if (std::string_view(row.name).ends_with("a link as TMPDIR")) {
            std::filesystem::remove(root() + "/tmp-link");
            std::filesystem::create_directory_symlink(tmpDir(), root() + "/tmp-link");
            environment.insert("TMPDIR", QString::fromStdString(root() + "/tmp-link"));
        }

        const Finished run = runProgram(row.arguments, environment);
        // A run that does not end means it waited on a box no one can answer.
        ASSERT_TRUE(run.ended) << "the program waited for an answer nobody can give";
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.err;
        EXPECT_EQ(run.code, row.code) << run.err;
        EXPECT_EQ(junkGone(), row.cleans);
        EXPECT_TRUE(testsupport::exists(keeper()));
        // The temporary file must be gone only in "-T" rows that end with code 0. The "-T" row
        // with the temporary folder outside every drive is one of them, so the purge still works
        // there.
        const bool purged = row.arguments.contains(QStringLiteral("-T")) && row.code == 0;
        EXPECT_EQ(testsupport::exists(tempFile()), !purged);

        std::vector<std::string> errorLines = lines(run.err);
        if (row.anyMoreErrorLines) {
            // When the toolkit may add complaints, only lines starting with "ziruda: " are kept;
            // rfind(prefix, 0) == 0 tests that prefix.
            std::erase_if(errorLines,
                          [](const std::string& line) { return line.rfind("ziruda: ", 0) != 0; });
        }
        std::sort(errorLines.begin(), errorLines.end());
        std::vector<std::string> expected = row.errorLines;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(errorLines, expected) << run.err;
    }
}

// The journal's outcome lines, without the "deleting" line written before each deletion.
std::vector<std::string> journalLines(const std::string& folder) {
    std::vector<std::string> out;
    const std::string text = testsupport::readFile(folder + "/ziruda/journal.tsv");
    size_t start = 0;
    // Only lines ended by a newline are taken, and lines marked "deleting" are skipped.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.find("\tdeleting\t") == std::string::npos)
            out.push_back(line);
    }
    return out;
}

// What a script reads of a batch run: its exit status, standard error and the journal.
TEST_F(headless, TheExitStatusAndTheJournalTellWhatHappened) {
    // The temporary folder lies on drive D: here, so that the purge may run.
    const std::string drives = "C=" + driveDir() + ";D=" + root();
    QProcessEnvironment environment = noDisplay();
    environment.insert("ZIRUDA_DRIVES", QString::fromStdString(drives));
    setValue("C:", true);

    {
        SCOPED_TRACE("a file in use among the junk");
        // The held junk file cannot be deleted, so the job ends with 1: it ran, but not everything
        // went. The other matched file is still deleted.
        testsupport::HeldOpenFile holder(junk());
        ASSERT_TRUE(holder.held());
        const Finished run = runProgram({"-E"}, environment);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_TRUE(testsupport::exists(junk()));
        EXPECT_FALSE(testsupport::exists(driveDir() + "/B.TMP"));
        const auto journal = journalLines(stateDir());
        // Two outcome lines: B.TMP deleted and a.bak in use.
        ASSERT_EQ(journal.size(), 2u);
        const auto has = [&](const std::string& part) {
            return std::any_of(journal.begin(), journal.end(), [&](const std::string& line) {
                return line.find(part) != std::string::npos;
            });
        };
        EXPECT_TRUE(has("\tclean-batch\tdeleted\t1\tC:\\B.TMP\t" + driveDir() + "/B.TMP"));
        EXPECT_TRUE(has("\tclean-batch\tin-use\t1\tC:\\sub\\a.bak\t" + driveDir() + "/sub/a.bak"));
    }
    {
        SCOPED_TRACE("a purge with a file in use");
        testsupport::HeldOpenFile holder(tempFile());
        testsupport::writeFile(tmpDir() + "/gone.tmp", "abc");
        const Finished run = runProgram({"-T"}, environment);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_TRUE(testsupport::exists(tempFile()));
        EXPECT_FALSE(testsupport::exists(tmpDir() + "/gone.tmp"));
        const auto journal = journalLines(stateDir());
        // The journal keeps the two lines of the first run, so the purge's two lines are entries 2
        // and 3. Their order is not fixed, hence the search over both.
        ASSERT_EQ(journal.size(), 4u);
        const std::string both = journal[2] + "\n" + journal[3];
        EXPECT_NE(both.find("\tpurge-batch\tdeleted\t3\tD:\\tmp\\gone.tmp\t"), std::string::npos)
            << both;
        EXPECT_NE(both.find("\tpurge-batch\tin-use\t1\tD:\\tmp\\job\\x.dat\t"), std::string::npos)
            << both;
    }
    struct Row {
        const char* name;
        std::function<void()> arrange;
        std::string errorPart;
    };
    const std::string hive = configDir() + "/ziruda/registry.db";
    // Each row stops the job before it runs, so the code is 2, the junk stays and the settings
    // hive is left byte for byte as it was. The rows build on one another. The first empties the
    // mask list, the second writes a mask back and unchecks C:, and the third overwrites the whole
    // hive with 4096 bytes of one value.
    const std::vector<Row> rows = {
        {"no masks",
         [] {
             settings::Settings store;
             settings::writeMaskList(store, {});
         },
         "Что мне искать, какие файлы?"},
        {"no drive checked",
         [] {
             settings::Settings store;
             settings::writeMaskList(store, {{"*.bak", true}});
             setValue("C:", false);
         },
         "И что же я должен проверять?"},
        {"a damaged hive", [&] { testsupport::writeFile(hive, std::string(4096, '\x5a')); },
         "ziruda: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFiles();
        row.arrange();
        // Read after arrange(), so the comparison covers only what the run itself might write.
        const std::string hiveBefore = testsupport::readFile(hive);
        const Finished run = runProgram({"-E"}, environment);
        ASSERT_TRUE(run.ended) << "the program waited for an answer nobody can give";
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find(row.errorPart), std::string::npos) << run.err;
        EXPECT_FALSE(junkGone());
        EXPECT_EQ(testsupport::readFile(hive), hiveBefore);
    }
}

// A logout ends a logon batch run with SIGTERM, a terminal with SIGINT: the pass stops at its
// next file, the process ends by itself with 128 plus the signal's number, so that a script
// or the service manager can tell the job was cut short, and every file it deleted is in the
// journal.
TEST_F(headless, ASignalDuringACleaningPassEndsItCleanlyAndSaysSo) {
    // 15,000 files in 100 folders keep the pass running long enough to be cut. The expected codes
    // are 128 plus the signal number: 143 for SIGTERM and 130 for SIGINT.
    constexpr int kFolders = 100, kFiles = 150;
    struct Row {
        const char* name;
        int signal;
        int code;
    };
    for (const Row& row : {Row{"SIGTERM", SIGTERM, 143}, Row{"SIGINT", SIGINT, 130}}) {
        SCOPED_TRACE(row.name);
        // The drive and the journal from the previous row are cleared, so counts start from
        // scratch.
        std::filesystem::remove_all(driveDir());
        std::filesystem::remove_all(stateDir() + "/ziruda");
        for (int folder = 0; folder < kFolders; ++folder)
            for (int file = 0; file < kFiles; ++file)
                testsupport::writeFile(driveDir() + "/f" + std::to_string(folder) + "/" +
                                       std::to_string(file) + ".bak");
        setValue("C:", true);
        const std::string journal = stateDir() + "/ziruda/journal.tsv";
        QProcess program;
        program.setProcessEnvironment(noDisplay());
        program.start(QStringLiteral(ZIRUDA_BINARY), {"-E"});
        ASSERT_TRUE(program.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // The journal appears once the first folder is done.
        while (!testsupport::exists(journal) && clock.elapsed() < 30000 &&
               program.state() == QProcess::Running)
            QThread::msleep(2);
        ::kill(static_cast<pid_t>(program.processId()), row.signal);
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end by itself";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), row.code) << program.readAllStandardError().toStdString();
        int left = 0;
        for (int folder = 0; folder < kFolders; ++folder)
            for (int file = 0; file < kFiles; ++file)
                left += testsupport::exists(driveDir() + "/f" + std::to_string(folder) + "/" +
                                            std::to_string(file) + ".bak");
        const auto recorded = journalLines(stateDir());
        const auto deleted =
            std::count_if(recorded.begin(), recorded.end(), [](const std::string& line) {
                return line.find("\tclean-batch\tdeleted\t") != std::string::npos;
            });
        // Each file is either still there or recorded as deleted; the sum must come to all 15,000.
        EXPECT_EQ(deleted + left, kFolders * kFiles) << "a deletion went unrecorded";
        // Some files left over shows the signal arrived during the pass.
        EXPECT_GT(left, 0) << "the pass was over before the signal came";
    }
}

// With a display a batch run shows its boxes as it always did: the message that no drive is
// checked waits in a window, and nothing goes to standard error.
TEST_F(headless, ADisplayKeepsTheUsualBoxes) {
    const testsupport::VirtualXServer server;
    // VirtualXServer yields no display when Xvfb is missing, and the test is then skipped.
    if (!server.display())
        GTEST_SKIP() << "no Xvfb to stand for a display";
    setValue("C:", false);
    QProcess program;
    QProcessEnvironment environment = noDisplay();
    environment.insert("DISPLAY", *server.display());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZIRUDA_BINARY), {"-E"});
    ASSERT_TRUE(program.waitForStarted());
    // With no drive checked, the message box waits for its OK, so the run must still be going
    // after 3 s. It is killed either way.
    const bool ended = program.waitForFinished(3000);
    const std::string err = program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished();
    EXPECT_FALSE(ended) << "the message box should be waiting for its OK\n" << err;
    EXPECT_EQ(err.find("ziruda: "), std::string::npos) << err;
    EXPECT_FALSE(junkGone());
}

// SIGTERM ends the program whatever box stands open: the box goes as if answered "Нет", and
// the exit status is what the run earned (2: the pass never ran), or 143 when the signal cut
// the run short.
TEST_F(headless, SigtermClosesEveryKindOfBox) {
    const testsupport::VirtualXServer server;
    if (!server.display())
        GTEST_SKIP() << "no Xvfb to stand for a display";
    struct Row {
        const char* name;
        QStringList arguments;
        bool checked;
        bool confirmEach;
        bool showAbout;
        int code;
    };
    const std::vector<Row> rows = {
        {"-E, the message that no drive is checked", {"-E"}, false, false, false, 2},
        {"-E, a deletion question", {"-E"}, true, true, false, 143},
        {"-?, the help window", {"-?"}, true, false, false, 0},
        {"-? -E, the help window before the pass", {"-?", "-E"}, true, false, false, 143},
        {"a plain start, the About box", {}, true, false, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFiles();
        setValue("C:", row.checked);
        setValue("ConfirmEach", row.confirmEach);
        setValue("ShowAbout", row.showAbout);
        QProcess program;
        QProcessEnvironment environment = noDisplay();
        environment.insert("DISPLAY", *server.display());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZIRUDA_BINARY), row.arguments);
        ASSERT_TRUE(program.waitForStarted());
        EXPECT_FALSE(program.waitForFinished(3000)) << "the box should be waiting";
        program.terminate();
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        ASSERT_TRUE(ended) << "SIGTERM did not end the program";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), row.code) << program.readAllStandardError().toStdString();
        // The deletion-question row answers "no" on the signal, so the file asked about stays, as
        // in every other row.
        EXPECT_TRUE(testsupport::exists(junk())) << "a file asked about must stay";
        EXPECT_TRUE(testsupport::exists(driveDir() + "/B.TMP"));
        EXPECT_TRUE(testsupport::exists(keeper()));
    }
}

// A headless run leaves the temporary folder as it was, though XDG_RUNTIME_DIR is unset (cron,
// su), and prints only its own lines, each error once.
TEST_F(headless, AHeadlessRunLeavesNothingBehindAndSaysEachThingOnce) {
    const std::string hint = "ziruda: to check drive C:, tick it in the window (ziruda with a "
                             "display), or run: ziruda-reg add "
                             "'HKCU\\Software\\VORK-Soft\\Ziruda' /v C: /d 1 /f";
    // A regular file as HOME makes the default settings folder under it impossible to create.
    const std::string homeFile = root() + "/home-is-a-file";
    testsupport::writeFile(homeFile);
    struct Row {
        const char* name;
        bool checked;
        bool unusableHome;
        int code;
        // These lines, in this order, each once; each line begins with its entry.
        std::vector<std::string> errorLines;
    };
    const std::vector<Row> rows = {
        {"a cleaning pass", true, false, 0, {}},
        {"nothing checked", false, false, 2, {"ziruda: И что же я должен проверять?", hint}},
        {"an unusable home",
         true,
         true,
         2,
         {"ziruda: the settings hive " + homeFile + "/.config/ziruda/registry.db cannot be used (",
          "ziruda: Failed to create key Software\\VORK-Soft\\Ziruda"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFiles();
        setValue("C:", row.checked);
        QProcessEnvironment environment = noDisplay();
        // XDG_RUNTIME_DIR is unset, as under cron or su, so the toolkit might otherwise fall back
        // to creating a runtime folder in the temporary folder.
        environment.remove("XDG_RUNTIME_DIR");
        if (row.unusableHome) {
            environment.insert("HOME", QString::fromStdString(homeFile));
            environment.remove("XDG_CONFIG_HOME");
        }
        // The temporary folder is snapshotted before the run and compared after it.
        const auto before = testsupport::describeTree(tmpDir());
        const Finished run = runProgram({"-E"}, environment);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.code, row.code) << run.err;
        const std::vector<std::string> said = lines(run.err);
        ASSERT_EQ(said.size(), row.errorLines.size()) << run.err;
        // Each line must start with its entry; the tail of the unusable-home line, in parentheses,
        // is not compared.
        for (size_t line = 0; line < said.size(); ++line)
            EXPECT_EQ(said[line].rfind(row.errorLines[line], 0), 0u) << said[line];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(testsupport::describeTree(tmpDir()), before) << "the temporary folder changed";
        // The junk goes only in the row that ends with code 0.
        EXPECT_EQ(junkGone(), row.code == 0);
    }
}

// Without a display, a run that needs a window says so in one line and ends with status 2; it
// never aborts.
TEST_F(headless, ARunThatNeedsAWindowEndsWithOneLineWithoutADisplay) {
    for (const QStringList& arguments :
         std::vector<QStringList>{{"-h"}, {"-V"}, {"--bogus"}, {"-Z"}, {}, {"-?"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished run = runProgram(arguments);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, "ziruda: no display; batch runs: -E, -T, --help, --version\n");
        EXPECT_EQ(run.out, "");
    }
}

// A batch run without a display does its work on the toolkit's core alone: the dynamic loader
// never maps the GUI libraries, which only the window module needs.
TEST_F(headless, ABatchRunWithoutADisplayLoadsNoGuiLibrary) {
    struct Row {
        const char* name;
        QStringList arguments;
        bool offscreenByUser;
        bool cleans;
        bool purges;
    };
    const std::vector<Row> rows = {
        {"-E", {"-E"}, false, true, false},
        {"-T", {"-T"}, false, false, true},
        {"-E on the offscreen platform chosen by the user", {"-E"}, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFiles();
        setValue("C:", true);
        const std::string traces = root() + "/loader";
        // A fresh trace folder each row, so an earlier run's traces cannot match.
        std::filesystem::remove_all(traces);
        testsupport::makeDirs(traces);
        QProcessEnvironment environment = noDisplay();
        if (row.offscreenByUser)
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        // glibc's loader writes its library trace to files named from the LD_DEBUG_OUTPUT prefix
        // plus the process id, hence the whole folder is read.
        environment.insert("LD_DEBUG", "libs");
        environment.insert("LD_DEBUG_OUTPUT", QString::fromStdString(traces + "/libs"));
        const Finished run = runProgram(row.arguments, environment);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(junkGone(), row.cleans);
        EXPECT_EQ(testsupport::exists(tempFile()), !row.purges);
        EXPECT_TRUE(testsupport::exists(keeper()));

        std::string loaded;
        for (const auto& entry : std::filesystem::directory_iterator(traces))
            loaded += testsupport::readFile(entry.path().string());
        // The core library must appear, which proves the trace was written. Only then does the
        // absence of the others mean anything.
        ASSERT_NE(loaded.find("libQt6Core.so"), std::string::npos) << "no trace of the loader";
        for (const char* library :
             {"libQt6Gui.so", "libQt6Widgets.so", "libQt6Svg.so", "libjpeg.so", "ziruda-window.so"})
            EXPECT_EQ(loaded.find(library), std::string::npos) << library << " was loaded";
    }
}

// The program alone, without its window module: a run that needs a window says in one line
// what failed and ends with status 2, as does a module that is no module.
TEST_F(headless, ARunThatNeedsAWindowEndsWithOneLineWithoutItsModule) {
    const std::string folder = root() + "/bin";
    testsupport::makeDirs(folder);
    const std::string program = folder + "/ziruda";
    // The binary is copied alone into an empty folder, so the window module beside the built
    // program is not found.
    std::filesystem::copy_file(ZIRUDA_BINARY, program);
    struct Row {
        const char* name;
        const char* moduleContent; // null: no module beside the program
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"no module", nullptr, "No such file or directory"},
        {"a file that is no module", "not a shared object", "ziruda-window.so"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeFiles();
        setValue("C:", true);
        const std::string module = folder + "/ziruda-window.so";
        // The module from the previous row is removed, and a dummy file is written only when the
        // row asks for one.
        std::filesystem::remove(module);
        if (row.moduleContent)
            testsupport::writeFile(module, row.moduleContent);
        QProcessEnvironment environment = noDisplay();
        // DISPLAY is set though no server answers. The expected line shows the program goes for
        // its window module, and that failure is what it reports.
        environment.insert("DISPLAY", QString::fromStdString(deadDisplay()));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(QString::fromStdString(program), {"-E"});
        ASSERT_TRUE(run.waitForFinished(60000));
        const std::string err = run.readAllStandardError().toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 2) << err;
        const std::vector<std::string> said = lines(err);
        ASSERT_EQ(said.size(), 1u) << err;
        EXPECT_EQ(said[0].rfind("ziruda: the window module cannot be loaded: ", 0), 0u) << err;
        // With no file, the reason carries the system's error text. With a bad file, it names the
        // module.
        EXPECT_NE(said[0].find(row.reason), std::string::npos) << err;
        EXPECT_FALSE(junkGone());
    }
}

#endif

} // namespace
