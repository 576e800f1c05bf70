// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The deletion journal: its lines and escapes, where it lives, when it writes, its rotation, and
// a journal that cannot be written turning itself off with one line and no other effect.

#include "platform/journal.h"
#include "tests/support/hermetic.h"

#include <QTimeZone>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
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

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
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
        {"bytes that are not UTF-8: a lone lead, a stray continuation, an overlong form, a "
         "surrogate, past U+10FFFF, cut at the end",
         at(3600), JournalJob::CleanBatch, JournalOutcome::Deleting, 3,
         "C:\\\xd0x\x80\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82", "/\xff\xf0\x9f\x98\x80",
         "2026-12-12T19:30:56+01:00\tclean-batch\tdeleting\t3\t"
         "C:\\%D0x%80%C0%AF%ED%A0%80%F4%90%80%80%E2%82\t/%FF\xf0\x9f\x98\x80"},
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
        {JournalOutcome::Deleting, "deleting"},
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

TEST_F(JournalTest, RotatesOnlyBetweenRunsSoARunKeepsEveryLine) {
    const std::string line = "2026-12-12T19:30:56+01:00\tclean-batch\tdeleted\t1\tC:\\a\t/a\n";
    auto record = [](Journal& journal) {
        journal.record(JournalJob::CleanBatch, JournalOutcome::Deleted, 1, "C:\\a", "/a");
    };
    // Whole lines of `size` bytes in all.
    const auto makeFull = [](const std::string& path, uint64_t size) {
        std::string text(size, 'x');
        for (uint64_t at = 99; at < size; at += 100)
            text[at] = '\n';
        text.back() = '\n';
        testsupport::writeFile(path, text);
    };

    // Exactly the limit is not past it.
    makeFull(file(), Journal::RotateAfterBytes);
    {
        auto journal = open();
        record(*journal);
    }
    EXPECT_FALSE(testsupport::exists(rotated()));
    EXPECT_EQ(fs::file_size(file()), Journal::RotateAfterBytes + line.size());

    // Past it when a run first writes: the full file replaces the older rotated one and a new
    // file begins.
    testsupport::writeFile(rotated(), "the oldest lines\n");
    {
        auto journal = open();
        record(*journal);
    }
    EXPECT_EQ(fs::file_size(rotated()), Journal::RotateAfterBytes + line.size());
    EXPECT_EQ(testsupport::readFile(file()), line);

    // A run writing more than the rotation size keeps all of its lines in journal.tsv; the
    // next run rotates them away whole.
    fs::remove(rotated());
    const uint64_t lines = Journal::RotateAfterBytes / line.size() * 3;
    {
        auto journal = open();
        for (uint64_t n = 0; n < lines; ++n) {
            record(*journal);
            if (n % 1000 == 0)
                journal->flush();
        }
    }
    EXPECT_FALSE(testsupport::exists(rotated()));
    EXPECT_EQ(fs::file_size(file()), (lines + 1) * line.size());
    {
        auto journal = open();
        record(*journal);
    }
    EXPECT_EQ(fs::file_size(rotated()), (lines + 1) * line.size());
    EXPECT_EQ(testsupport::readFile(file()), line);

    // A run does not rotate the file another run is writing, even past the size.
    makeFull(file(), Journal::RotateAfterBytes - 50);
    fs::remove(rotated());
    auto first = open();
    record(*first);
    first->flush();
    {
        std::ofstream more(file(), std::ios::app);
        more << std::string(99, 'y') << '\n';
    }
    {
        auto second = open();
        record(*second);
    }
    record(*first);
    first.reset();
    EXPECT_FALSE(testsupport::exists(rotated()));
    EXPECT_EQ(fs::file_size(file()), Journal::RotateAfterBytes + 50 + 3 * line.size());
    EXPECT_TRUE(errors.empty());
}

// A run killed in the middle of a write, or before this program finished a short write, left a
// line without its end: the next run cuts it off before it writes, so no line is glued to a
// torn one.
TEST_F(JournalTest, ATornLastLineIsCutOffByTheNextRun) {
    const std::string line = "2026-12-12T19:30:56+01:00\tclean-batch\tdeleted\t1\tC:\\a\t/a\n";
    struct Row {
        const char* name;
        std::string before;
        std::string after;
    };
    const std::string whole = "2026-12-11T10:00:00+01:00\tpurge-batch\tdeleted\t1\tD:\\b\t/b\n";
    const std::vector<Row> rows = {
        {"a torn line after whole ones", whole + "2026-12-11T10:00:01+01:00\tpurge-b", whole},
        {"nothing but a torn line", "2026-12-11T10:00:01+01:0", ""},
        {"torn at a page, past a long name",
         whole + "2026-12-11T10:00:01+01:00\tpurge-batch\tdeleting\t1\tD:\\" +
             std::string(70000, 'n'),
         whole},
        {"whole lines stay as they are", whole, whole},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::writeFile(file(), row.before);
        {
            auto journal = open();
            journal->record(JournalJob::CleanBatch, JournalOutcome::Deleted, 1, "C:\\a", "/a");
        }
        EXPECT_EQ(testsupport::readFile(file()), row.after + line);
    }
    EXPECT_TRUE(errors.empty());
}

// A file about to be deleted is written out before the deletion, with what was noted before it;
// its outcome waits for the next write.
TEST_F(JournalTest, ADeletionIsWrittenBeforeItHappens) {
    auto journal = open();
    journal->record(JournalJob::CleanBatch, JournalOutcome::Declined, 1, "C:\\k", "/k");
    journal->recordDeleting(JournalJob::CleanBatch, 2, "C:\\a", "/a");
    const std::string prefix = "2026-12-12T19:30:56+01:00\tclean-batch\t";
    const std::string written =
        prefix + "declined\t1\tC:\\k\t/k\n" + prefix + "deleting\t2\tC:\\a\t/a\n";
    EXPECT_EQ(testsupport::readFile(file()), written);
    journal->record(JournalJob::CleanBatch, JournalOutcome::Deleted, 2, "C:\\a", "/a");
    EXPECT_EQ(testsupport::readFile(file()), written);
    journal.reset();
    EXPECT_EQ(testsupport::readFile(file()), written + prefix + "deleted\t2\tC:\\a\t/a\n");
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

// A file size limit (ulimit -f) in the middle of a run: the write past it fails instead of
// ending the process, the journal turns itself off with one line, and the file keeps whole
// lines only, the last one cut back if the limit fell inside it.
TEST_F(JournalTest, ASizeLimitTurnsTheJournalOffWithOneLineAndLeavesWholeLines) {
    constexpr rlim_t Limit = 4000; // not a multiple of a line's length
    const int result = testsupport::runInChild([&] {
        const rlimit limit{Limit, Limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 20;
        std::vector<std::string> lines;
        bool stillOn = true;
        {
            Journal journal(
                folder(), [] { return at(0); },
                [&](std::string_view line) { lines.emplace_back(line); });
            for (int n = 0; n < 200; ++n) {
                journal.recordDeleting(JournalJob::CleanBatch, 1, "C:\\a", "/a");
                journal.record(JournalJob::CleanBatch, JournalOutcome::Deleted, 1, "C:\\a", "/a");
            }
            stillOn = journal.enabled();
        }
        if (lines.size() != 1)
            return 10 + static_cast<int>(lines.size());
        if (lines[0].find("journal is off") == std::string::npos ||
            lines[0].find(file()) == std::string::npos)
            return 2;
        return stillOn ? 3 : 0;
    });
    EXPECT_EQ(result, 0) << "-1: ended by a signal; 10+n: n lines on standard error; 2: the "
                            "line does not say what and where; 3: still on";
    const std::string text = testsupport::readFile(file());
    EXPECT_LE(text.size(), Limit);
    EXPECT_GT(text.size(), Limit / 2);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    for (const std::string& line : splitLines(text))
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << line;
}

// Root running with another user's state folder (as "sudo -E" leaves it): a link that user
// planted at any component of the journal's path, their folder or their file is not written
// through, and nothing outside the state folder changes. Root's own link is followed.
TEST_F(JournalTest, AnotherUsersLinksFoldersAndFilesAreNeverWrittenThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's links needs root";
    const std::string outside = root() + "/outside";
    const auto theirs = [](const std::string& path) {
        ASSERT_EQ(::lchown(path.c_str(), testsupport::kNobody, testsupport::kNobody), 0) << path;
    };
    const auto plantLink = [&](const std::string& target, const std::string& at) {
        fs::create_symlink(target, at);
        theirs(at);
    };
    struct Row {
        const char* name;
        std::function<void()> plant;
        const char* error; // empty: the journal is written
    };
    const std::vector<Row> rows = {
        {"the state home", [&] { plantLink(outside + "/folder", stateDir()); },
         "symbolic link of another user"},
        {"the journal's folder",
         [&] {
             testsupport::makeDirs(stateDir());
             plantLink(outside + "/folder", folder());
         },
         "symbolic link of another user"},
        {"the journal",
         [&] {
             testsupport::makeDirs(folder());
             plantLink(outside + "/root.tsv", file());
         },
         "symbolic link"},
        {"the journal as a hard link to root's file",
         [&] {
             testsupport::makeDirs(folder());
             fs::create_hard_link(outside + "/root.tsv", file());
         },
         "hard link"},
        {"their journal folder",
         [&] {
             testsupport::makeDirs(folder());
             theirs(folder());
         },
         "belongs to another user"},
        {"their journal",
         [&] {
             testsupport::writeFile(file(), "their line\n");
             theirs(file());
         },
         "belongs to another user"},
        {"root's own link is followed",
         [&] {
             fs::create_symlink(root() + "/elsewhere", stateDir());
             testsupport::makeDirs(root() + "/elsewhere");
         },
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        errors.clear();
        fs::remove_all(stateDir());
        fs::remove_all(outside);
        testsupport::makeDirs(outside + "/folder");
        testsupport::writeFile(outside + "/root.tsv", "root's own line\n");
        ::chmod((outside + "/root.tsv").c_str(), 0600);
        row.plant();
        const auto before = testsupport::describeTree(outside);
        bool on = false;
        {
            auto journal = open();
            journal->recordDeleting(JournalJob::CleanBatch, 1, "C:\\secret", "/secret");
            journal->record(JournalJob::CleanBatch, JournalOutcome::Deleted, 1, "C:\\secret",
                            "/secret");
            on = journal->enabled();
        }
        EXPECT_EQ(testsupport::describeTree(outside), before);
        if (*row.error == 0) {
            EXPECT_TRUE(on);
            EXPECT_TRUE(errors.empty());
            EXPECT_NE(
                testsupport::readFile(root() + "/elsewhere/ziruda/journal.tsv").find("secret"),
                std::string::npos);
            continue;
        }
        EXPECT_FALSE(on);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(row.error), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("journal is off"), std::string::npos) << errors[0];
    }
}

} // namespace
