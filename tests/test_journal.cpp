// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The deletion journal: its lines and escapes, where it lives, when it writes, its rotation, and
// a journal that cannot be written turning itself off with one line and no other effect.

#include "platform/journal.h"
#include "tests/support/hermetic.h"

#include <QTimeZone>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using testsupport::HermeticTest;
namespace fs = std::filesystem;

namespace {

QDateTime at(int offsetSeconds) {
    return QDateTime(QDate(2026, 12, 12), QTime(19, 30, 56), QTimeZone(offsetSeconds));
}

class JournalTest : public HermeticTest {
protected:
    std::string folder() const { return stateDir() + "/ziruda"; }
    std::string file() const { return folder() + "/journal.tsv"; }
    std::string rotated() const { return folder() + "/journal.1.tsv"; }

    // A journal at folder() with a fixed clock whose notes on standard error are collected.
    std::unique_ptr<Journal> open(QDateTime now = at(3600)) {
        return std::make_unique<Journal>(
            folder(), [now] { return now; },
            [this](std::string_view line) { errors.emplace_back(line); });
    }

    // A file of `size` bytes without writing them.
    void makeSized(const std::string& path, uint64_t size) {
        testsupport::writeFile(path, "");
        fs::resize_file(path, size);
    }

    std::vector<std::string> errors;
};

TEST_F(JournalTest, OneTabSeparatedLinePerFileWithEscapedPaths) {
    struct Row {
        const char* name;
        QDateTime time;
        JournalJob job;
        JournalOutcome outcome;
        uint64_t size;
        std::string windowsPath;
        std::string realPath;
        std::string line;
    };
    const std::vector<Row> rows = {
        {"deleted by a batch pass", at(3600), JournalJob::CleanBatch, JournalOutcome::Deleted, 1234,
         "C:\\dir\\a.bak", "/srv/dir/a.bak",
         "2026-12-12T19:30:56+01:00\tclean-batch\tdeleted\t1234\tC:\\dir\\a.bak\t/srv/dir/a.bak"},
        {"kept: in use, west of Greenwich", at(-(3 * 3600 + 1800)), JournalJob::CleanInteractive,
         JournalOutcome::InUse, 0, "C:\\x.tmp", "/x.tmp",
         "2026-12-12T19:30:56-03:30\tclean-interactive\tin-use\t0\tC:\\x.tmp\t/x.tmp"},
        {"a purge at UTC", at(0), JournalJob::PurgeBatch, JournalOutcome::OtherUser, 5,
         "C:\\tmp\\f", "/tmp/f",
         "2026-12-12T19:30:56+00:00\tpurge-batch\tother-user\t5\tC:\\tmp\\f\t/tmp/f"},
        {"a size past 32 bits", at(3600), JournalJob::PurgeInteractive, JournalOutcome::Deleted,
         3ull << 32, "C:\\big", "/big",
         "2026-12-12T19:30:56+01:00\tpurge-interactive\tdeleted\t12884901888\tC:\\big\t/big"},
        {"tab, line breaks and percent in a name", at(3600), JournalJob::CleanBatch,
         JournalOutcome::Declined, 1, "C:\\a\tb\nc\rd%e.bak", "/a\tb\nc\rd%e.bak",
         "2026-12-12T19:30:56+01:00\tclean-batch\tdeclined\t1\tC:\\a%09b%0Ac%0Dd%25e.bak\t"
         "/a%09b%0Ac%0Dd%25e.bak"},
        {"other control bytes, backslash and UTF-8 kept readable", at(3600), JournalJob::CleanBatch,
         JournalOutcome::Failed, 2, "C:\\\x01\x7f\xd0\xb6", "/\\\x1b\xd0\xb6",
         "2026-12-12T19:30:56+01:00\tclean-batch\tfailed\t2\tC:\\%01%7F\xd0\xb6\t/\\%1B\xd0\xb6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(folder());
        {
            auto journal = open(row.time);
            journal->record(row.job, row.outcome, row.size, row.windowsPath, row.realPath);
        }
        EXPECT_EQ(testsupport::readFile(file()), row.line + "\n");
    }
    EXPECT_TRUE(errors.empty());

    // Every outcome has its own word.
    const std::vector<std::pair<JournalOutcome, std::string>> words = {
        {JournalOutcome::Deleted, "deleted"},
        {JournalOutcome::InUse, "in-use"},
        {JournalOutcome::OtherUser, "other-user"},
        {JournalOutcome::SpecialFile, "special-file"},
        {JournalOutcome::Changed, "changed"},
        {JournalOutcome::NoPermission, "no-permission"},
        {JournalOutcome::Gone, "gone"},
        {JournalOutcome::Declined, "declined"},
        {JournalOutcome::Failed, "failed"},
    };
    for (const auto& [outcome, word] : words)
        EXPECT_EQ(journalOutcomeName(outcome), word);
}

TEST_F(JournalTest, WritesAtEachFlushAppendsToWhatIsThereAndCreatesNothingForNothing) {
    {
        auto journal = open();
        journal->flush();
    }
    EXPECT_FALSE(testsupport::exists(stateDir())) << "a run that deleted nothing";

    testsupport::writeFile(file(), "an older line\n");
    auto journal = open();
    journal->record(JournalJob::CleanBatch, JournalOutcome::Deleted, 1, "C:\\a", "/a");
    EXPECT_EQ(testsupport::readFile(file()), "an older line\n") << "nothing before the flush";
    journal->flush();
    const std::string first = "2026-12-12T19:30:56+01:00\tclean-batch\tdeleted\t1\tC:\\a\t/a\n";
    EXPECT_EQ(testsupport::readFile(file()), "an older line\n" + first);
    journal->record(JournalJob::CleanBatch, JournalOutcome::Gone, 2, "C:\\b", "/b");
    journal.reset();
    EXPECT_EQ(testsupport::readFile(file()),
              "an older line\n" + first +
                  "2026-12-12T19:30:56+01:00\tclean-batch\tgone\t2\tC:\\b\t/b\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(JournalTest, FoldersAreCreatedForTheOwnerOnly) {
    auto journal = open();
    journal->record(JournalJob::PurgeBatch, JournalOutcome::Deleted, 1, "C:\\a", "/a");
    journal->flush();
    for (const std::string& path : {stateDir(), folder()}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << path;
    }
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "the journal names the user's files";
}

TEST_F(JournalTest, TheFolderFollowsXdgStateHome) {
    struct Row {
        const char* name;
        const char* state; // nullptr: unset
        std::string folder;
    };
    const std::vector<Row> rows = {
        {"set", "/var/lib/someone", "/var/lib/someone/ziruda"},
        {"unset", nullptr, root() + "/.local/state/ziruda"},
        {"empty", "", root() + "/.local/state/ziruda"},
        {"relative, which the base directory rules call invalid", "state",
         root() + "/.local/state/ziruda"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.state)
            env().set("XDG_STATE_HOME", row.state);
        else
            env().unset("XDG_STATE_HOME");
        EXPECT_EQ(Journal::defaultFolder(), row.folder);
    }
}

TEST_F(JournalTest, RotatesPastFourMebibytesAtOpenAndAtFlush) {
    const std::string line = "2026-12-12T19:30:56+01:00\tclean-batch\tdeleted\t1\tC:\\a\t/a\n";
    auto record = [](Journal& journal) {
        journal.record(JournalJob::CleanBatch, JournalOutcome::Deleted, 1, "C:\\a", "/a");
    };

    // Exactly the limit is not past it.
    makeSized(file(), Journal::RotateAfterBytes);
    {
        auto journal = open();
        record(*journal);
    }
    EXPECT_FALSE(testsupport::exists(rotated()));
    EXPECT_EQ(fs::file_size(file()), Journal::RotateAfterBytes + line.size());

    // Past it at open: the full file replaces the older rotated one and a new file begins.
    testsupport::writeFile(rotated(), "the oldest lines\n");
    {
        auto journal = open();
        record(*journal);
    }
    EXPECT_EQ(fs::file_size(rotated()), Journal::RotateAfterBytes + line.size());
    EXPECT_EQ(testsupport::readFile(file()), line);

    // Crossing it during a run: the file rotates at the next flush, so the newest lines are
    // always in journal.tsv.
    fs::remove(rotated());
    makeSized(file(), Journal::RotateAfterBytes - 10);
    auto journal = open();
    record(*journal);
    journal->flush();
    EXPECT_FALSE(testsupport::exists(rotated()));
    record(*journal);
    journal->flush();
    EXPECT_EQ(fs::file_size(rotated()), Journal::RotateAfterBytes - 10 + line.size());
    EXPECT_EQ(testsupport::readFile(file()), line);

    // Another run rotating the file meanwhile and starting a new one: this run follows it.
    fs::rename(file(), rotated());
    testsupport::writeFile(file(), "another run\n");
    record(*journal);
    journal->flush();
    EXPECT_EQ(testsupport::readFile(file()), "another run\n" + line);
    EXPECT_EQ(testsupport::readFile(rotated()), line);
    EXPECT_TRUE(errors.empty());
}

// Run by an ordinary user (root would be let in): a folder it may not create anything in.
TEST_F(JournalTest, AnUnwritableFolderTurnsTheJournalOffWithOneLine) {
    const std::string locked = root() + "/locked";
    testsupport::makeDirs(locked);
    ::chmod(locked.c_str(), 0555);
    const std::string journalFolder = locked + "/state/ziruda";
    const int result = testsupport::runUnprivileged([&] {
        std::vector<std::string> lines;
        bool stillOn = true;
        {
            Journal journal(
                journalFolder, [] { return at(0); },
                [&](std::string_view line) { lines.emplace_back(line); });
            for (int folderNo = 0; folderNo < 3; ++folderNo) {
                journal.record(JournalJob::CleanBatch, JournalOutcome::Deleted, 1, "C:\\a", "/a");
                journal.flush();
            }
            stillOn = journal.enabled();
        }
        if (lines.size() != 1)
            return 10 + static_cast<int>(lines.size());
        if (lines[0].find("journal is off") == std::string::npos ||
            lines[0].find(locked) == std::string::npos)
            return 2;
        return stillOn ? 3 : 0;
    });
    EXPECT_EQ(result, 0) << "10+n: n lines on standard error; 2: the line does not say what "
                            "and where; 3: still on";
    EXPECT_FALSE(testsupport::exists(locked + "/state"));
}

TEST_F(JournalTest, AWriteThatFailsTurnsTheJournalOffWithOneLine) {
    if (!testsupport::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to stand for a full disk";
    testsupport::makeDirs(folder());
    fs::create_symlink("/dev/full", file());
    auto journal = open();
    for (int folderNo = 0; folderNo < 3; ++folderNo) {
        journal->record(JournalJob::PurgeBatch, JournalOutcome::Deleted, 1, "C:\\a", "/a");
        journal->flush();
    }
    EXPECT_FALSE(journal->enabled());
    journal.reset();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("journal is off"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(file()), std::string::npos) << errors[0];
}

} // namespace
