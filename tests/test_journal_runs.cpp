// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The deletion journal under a real cleaning pass in a child process: killed at random points,
// every file the pass deleted is named in the journal; under a file size limit the pass goes
// on to its end and the journal keeps whole lines only.

#include "engine/journalrecorder.h"
#include "engine/pass.h"
#include "platform/drives.h"
#include "platform/journal.h"
#include "tests/support/hermetic.h"
#include "tests/support/settingsfake.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class QuietEvents : public scan::PassEvents {
public:
    void message(const QString&) override {}
    void passAbandoned() override {}
    void masksRead(const QStringList&) override {}
    void reportFollowing(bool) override {}
    QString checkedDrives() override { return QStringLiteral("C"); }
    void drivesLocked(bool) override {}
    void folderEntered(const std::string&) override {}
    void fileListed() override {}
    bool deletionConfirmed(const std::string&) override { return true; }
    void fileHandled(scan::FileOutcome, const std::string&) override {}
    void driveDone() override {}
    void passTotals(const QStringList&) override {}
};

// Tells the parent once the walk has begun.
class ReportingControl : public scan::PassControl {
public:
    explicit ReportingControl(std::function<void()> first) : first_(std::move(first)) {}
    void checkpoint() override {
        if (first_)
            std::exchange(first_, nullptr)();
    }

private:
    std::function<void()> first_;
};

class JournalRuns : public testsupport::HermeticTest {
protected:
    static constexpr int Folders = 20, Files = 150;

    std::vector<std::string> makeJunk() const {
        std::vector<std::string> paths;
        for (int folder = 0; folder < Folders; ++folder)
            for (int file = 0; file < Files; ++file) {
                paths.push_back(driveDir() + "/f" + std::to_string(folder) + "/" +
                                std::to_string(file) + ".bak");
                testsupport::writeFile(paths.back(), "junk");
            }
        return paths;
    }

    std::string journalFile() const { return stateDir() + "/ziruda/journal.tsv"; }

    // A batch cleaning pass over drive C: with the journal, as the program runs one.
    void cleanWithJournal(const platform::LineSink& errors, const std::function<void()>& begun) {
        platform::Journal journal(stateDir() + "/ziruda", {}, errors);
        const auto drives = *platform::DriveMap::parse("C=" + driveDir());
        scan::JournalRecorder recorder(journal, platform::JournalJob::CleanBatch, drives);
        QuietEvents events;
        ReportingControl control(begun);
        scan::PassState state;
        testsupport::FixedSettings settings;
        settings.masks = {{"*.bak", true}};
        scan::PassEngine engine(scan::PassMode{1, true}, state, drives, settings, events, control,
                                &recorder);
        engine.RunPass();
    }

    // The whole lines of the journal split into fields; a torn last line is left out.
    std::vector<std::vector<std::string>> journalRows() const {
        std::vector<std::vector<std::string>> rows;
        const std::string text =
            testsupport::exists(journalFile()) ? testsupport::readFile(journalFile()) : "";
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            std::vector<std::string> fields;
            const std::string line = text.substr(start, end - start);
            size_t from = 0;
            for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
                fields.push_back(line.substr(from, tab - from));
            fields.push_back(line.substr(from));
            rows.push_back(std::move(fields));
        }
        return rows;
    }
};

TEST_F(JournalRuns, EveryFileDeletedBeforeAKillIsInTheJournal) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, 150000);
    int cutShort = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(driveDir());
        fs::remove_all(stateDir());
        const std::vector<std::string> junk = makeJunk();
        const long micros = delay(random);
        const testsupport::KilledChild child = testsupport::killPartWay(
            [&](const std::function<void(int32_t)>& report) {
                cleanWithJournal([](std::string_view) {}, [&] { report(0); });
                report(1);
            },
            1, micros);
        ASSERT_TRUE(child.killed);
        std::set<std::string> named; // real paths with a "deleting" or "deleted" line
        for (const auto& row : journalRows()) {
            ASSERT_EQ(row.size(), 6u);
            if (row[2] == "deleting" || row[2] == "deleted")
                named.insert(row[5]);
            if (row[2] == "deleted") {
                EXPECT_FALSE(testsupport::exists(row[5])) << row[5];
            }
        }
        int deleted = 0;
        for (const std::string& path : junk) {
            if (testsupport::exists(path))
                continue;
            ++deleted;
            EXPECT_TRUE(named.count(path))
                << path << " was deleted without a line (after " << micros << " µs)";
        }
        cutShort += deleted > 0 && deleted < static_cast<int>(junk.size());
    }
    EXPECT_GT(cutShort, 0) << "no kill fell in the middle of the pass";
}

// A file size limit (ulimit -f) smaller than the journal a pass writes: the pass deletes every
// file, the process is not ended by the limit, and the journal holds whole lines only.
TEST_F(JournalRuns, ASizeLimitMakesTheJournalUnwritableAndThePassGoesOn) {
    constexpr rlim_t Limit = 10000;
    const std::vector<std::string> junk = makeJunk();
    const int result = testsupport::runInChild([&] {
        const rlimit limit{Limit, Limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 20;
        int complaints = 0;
        cleanWithJournal([&](std::string_view) { ++complaints; }, {});
        return complaints == 1 ? 0 : 10 + complaints;
    });
    EXPECT_EQ(result, 0) << "-1: the process was ended; 10+n: n lines on standard error";
    EXPECT_TRUE(std::none_of(junk.begin(), junk.end(), testsupport::exists));
    const std::string text = testsupport::readFile(journalFile());
    EXPECT_LE(text.size(), Limit);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    for (const auto& row : journalRows())
        EXPECT_EQ(row.size(), 6u);
}

} // namespace
