// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The hive under harm: a writer killed mid-way loses no write it finished, and a damaged or
// foreign file is reported and left exactly as it was.

#include "platform/registry.h"
#include "tests/support/hermetic.h"

#include <filesystem>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testsupport::HermeticTest;
namespace fs = std::filesystem;

namespace {

std::string valueText(int index, size_t padding = 40) {
    return "value " + std::to_string(index) + std::string(padding, 'x');
}

std::set<std::string> folderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// Runs SQL on a database file directly, as another program would.
void runSql(const std::string& file, const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    ASSERT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

int64_t queryInt(const std::string& file, const std::string& sql) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    int64_t result = -1;
    sqlite3_exec(
        db.get(), sql.c_str(),
        [](void* out, int, char** row, char**) {
            *static_cast<int64_t*>(out) = std::stoll(row[0]);
            return 0;
        },
        &result, nullptr);
    return result;
}

class durability : public HermeticTest {
protected:
    // A real hive; 40 values of this size span several pages.
    void fillHive(int count) {
        RegKey key;
        ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Software\\Fill", key), ERROR_SUCCESS);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(key.setString("v" + std::to_string(i), valueText(i, 500)), ERROR_SUCCESS);
    }
};

TEST_F(durability, KilledWriterLosesNoReportedWrite) {
    constexpr int kWrites = 1000000; // never reached: the writer is killed long before
    int reported = -1;
    // Several kills at different points, each on top of what the earlier ones left.
    for (const size_t killAfter : {5u, 40u, 90u}) {
        const testsupport::KilledChild writer = testsupport::killPartWay(
            [reported](const auto& report) {
                RegKey key;
                if (RegKey::create(RegRoot::CurrentUser, "Software\\Durable", key) != ERROR_SUCCESS)
                    ::_exit(1);
                for (int32_t i = reported + 1; i < kWrites; ++i) {
                    if (key.setString("v" + std::to_string(i), valueText(i)) != ERROR_SUCCESS)
                        ::_exit(2);
                    report(i);
                }
            },
            killAfter, 0);
        ASSERT_TRUE(writer.killed) << "the writer ended by itself";
        // Reports written just before the kill still count.
        ASSERT_GE(writer.reports.size(), killAfter);
        reported = writer.reports.back();

        RegKey key;
        ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Durable", key), ERROR_SUCCESS);
        for (int i = 0; i <= reported; ++i) {
            RegValue value;
            ASSERT_EQ(key.queryValue("v" + std::to_string(i), value), ERROR_SUCCESS)
                << "value " << i << " of " << reported << " reported";
            EXPECT_EQ(std::string(value.data.begin(), value.data.end()),
                      valueText(i) + std::string(1, '\0'));
        }
        // Nothing beyond one unreported write can be there, and it is whole if it is.
        uint32_t count = 0;
        ASSERT_EQ(key.queryInfo(nullptr, &count), ERROR_SUCCESS);
        EXPECT_LE(count, static_cast<uint32_t>(reported) + 2);
    }
}

TEST_F(durability, DamagedHiveIsReportedAndLeftByteForByte) {
    const std::string hive = configDir() + "/ziruda/registry.db";
    struct Row {
        const char* label;
        std::function<void()> damage;
    };
    const std::vector<Row> rows = {
        {"random bytes",
         [&] {
             std::mt19937 random(7);
             std::string junk(3 * 4096, '\0');
             for (char& c : junk)
                 c = static_cast<char>(random());
             testsupport::writeFile(hive, junk);
         }},
        {"short text file", [&] { testsupport::writeFile(hive, "not a database\n"); }},
        {"corrupted page",
         [&] {
             fillHive(40);
             const int64_t page = queryInt(hive, "SELECT rootpage FROM sqlite_schema"
                                                 " WHERE name = 'vals'");
             const int64_t size = queryInt(hive, "PRAGMA page_size");
             ASSERT_GT(page, 1);
             std::string content = testsupport::readFile(hive);
             ASSERT_GE(content.size(), static_cast<size_t>(page * size));
             std::fill_n(content.begin() + (page - 1) * size, size, '\xA5');
             testsupport::writeFile(hive, content);
         }},
        {"truncated",
         [&] {
             fillHive(40);
             std::string content = testsupport::readFile(hive);
             testsupport::writeFile(hive, content.substr(0, content.size() / 2));
         }},
        {"another program's database",
         [&] {
             testsupport::makeDirs(configDir() + "/ziruda");
             runSql(hive, "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('Ivan');");
         }},
        {"another program's database in write-ahead mode",
         [&] {
             testsupport::makeDirs(configDir() + "/ziruda");
             runSql(hive, "PRAGMA journal_mode = WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);");
         }},
        {"another program's marked database",
         [&] {
             testsupport::makeDirs(configDir() + "/ziruda");
             runSql(hive, "PRAGMA application_id = 12345; CREATE TABLE keys(a);");
         }},
        {"another program's tables named like ours",
         [&] {
             testsupport::makeDirs(configDir() + "/ziruda");
             runSql(hive, "CREATE TABLE keys(a); CREATE TABLE vals(b);");
         }},
    };
    // A journal that is not one, as a crash of the disk or another program may leave beside it:
    // refusing the hive must not let the database throw it away.
    const std::string garbageJournal = "\x01" + std::string(700, '\x3c');
    for (const Row& row : rows) {
        for (const bool withJournal : {false, true}) {
            SCOPED_TRACE(std::string(row.label) + (withJournal ? ", with a journal" : ""));
            fs::remove_all(configDir() + "/ziruda");
            row.damage();
            ASSERT_FALSE(HasFatalFailure());
            if (withJournal)
                testsupport::writeFile(hive + "-journal", garbageJournal);
            const std::string before = testsupport::readFile(hive);
            const std::set<std::string> filesBefore = folderEntries(configDir() + "/ziruda");

            testing::internal::CaptureStderr();
            RegKey key;
            EXPECT_EQ(RegKey::create(RegRoot::CurrentUser, "Software\\VORK-Soft\\Ziruda", key),
                      ERROR_BADDB);
            EXPECT_FALSE(key.isOpen());
            EXPECT_EQ(RegKey::open(RegRoot::CurrentUser, "", key), ERROR_BADDB);
            const std::string message = testing::internal::GetCapturedStderr();

            EXPECT_NE(message.find(hive), std::string::npos) << message;
            EXPECT_NE(message.find("damaged"), std::string::npos) << message;
            EXPECT_EQ(testsupport::readFile(hive), before);
            EXPECT_EQ(fs::file_size(hive), before.size());
            EXPECT_EQ(folderEntries(configDir() + "/ziruda"), filesBefore);
            if (withJournal)
                EXPECT_EQ(testsupport::readFile(hive + "-journal"), garbageJournal);
            else
                EXPECT_FALSE(testsupport::exists(hive + "-journal"));
        }
    }
}

TEST_F(durability, SoundHiveOpensDespiteAJournalThatIsNotOne) {
    fillHive(3);
    const std::string hive = configDir() + "/ziruda/registry.db";
    testsupport::writeFile(hive + "-journal", "\x01 not a journal");
    RegKey key;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Fill", key), ERROR_SUCCESS);
    RegValue value;
    ASSERT_EQ(key.queryValue("v2", value), ERROR_SUCCESS);
    EXPECT_EQ(std::string(value.data.begin(), value.data.end()),
              valueText(2, 500) + std::string(1, '\0'));
    EXPECT_EQ(key.setString("v3", "x"), ERROR_SUCCESS);
}

TEST_F(durability, KilledTransactionLeavesTheOldOrTheNewSetWhole) {
    constexpr int kValues = 60;
    // Every value of generation g holds g; a transaction moves all of them to the next one.
    const auto generationOf = [](int i, int g) { return valueText(g, 60 + i % 7); };
    {
        RegKey key;
        ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Software\\Sets", key), ERROR_SUCCESS);
        for (int i = 0; i < kValues; ++i)
            ASSERT_EQ(key.setString("v" + std::to_string(i), generationOf(i, 0)), ERROR_SUCCESS);
    }
    std::mt19937 random(12);
    int generation = 0;
    for (int round = 0; round < 15; ++round) {
        // Let a few transactions complete, then kill somewhere inside the next ones.
        const testsupport::KilledChild writer = testsupport::killPartWay(
            [&](const auto& report) {
                RegKey key;
                if (RegKey::open(RegRoot::CurrentUser, "Software\\Sets", key) != ERROR_SUCCESS)
                    ::_exit(1);
                for (int32_t g = generation + 1;; ++g) {
                    RegTransaction transaction;
                    if (RegTransaction::begin(key, transaction) != ERROR_SUCCESS)
                        ::_exit(2);
                    // The set is rewritten in a new order each time, some values deleted first.
                    for (int i = 0; i < kValues; ++i) {
                        const int index = (i * 7 + g) % kValues;
                        if (index % 5 == 0)
                            key.deleteValue("v" + std::to_string(index));
                        if (key.setString("v" + std::to_string(index), generationOf(index, g)) !=
                            ERROR_SUCCESS)
                            ::_exit(3);
                    }
                    if (transaction.commit() != ERROR_SUCCESS)
                        ::_exit(4);
                    report(g);
                }
            },
            2, std::uniform_int_distribution<long>(0, 30000)(random));
        ASSERT_TRUE(writer.killed) << "the writer ended by itself";
        ASSERT_FALSE(writer.reports.empty());
        const int committed = writer.reports.back();

        RegKey key;
        ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Sets", key), ERROR_SUCCESS);
        std::vector<RegValue> values;
        ASSERT_EQ(key.values(values), ERROR_SUCCESS);
        ASSERT_EQ(values.size(), size_t{kValues}) << "round " << round;
        // The generation of v0 says which set is there; every other value must agree.
        int found = -1;
        for (const int g : {committed, committed + 1}) {
            RegValue first;
            ASSERT_EQ(key.queryValue("v0", first), ERROR_SUCCESS);
            if (std::string(first.data.begin(), first.data.end()) ==
                generationOf(0, g) + std::string(1, '\0'))
                found = g;
        }
        ASSERT_NE(found, -1) << "round " << round;
        for (int i = 0; i < kValues; ++i) {
            RegValue value;
            ASSERT_EQ(key.queryValue("v" + std::to_string(i), value), ERROR_SUCCESS);
            EXPECT_EQ(std::string(value.data.begin(), value.data.end()),
                      generationOf(i, found) + std::string(1, '\0'))
                << "round " << round << ", value " << i;
        }
        generation = found;
    }
}

TEST_F(durability, EmptyFileIsTakenForANewHive) {
    testsupport::writeFile(configDir() + "/ziruda/registry.db", "");
    RegKey key;
    ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Software", key), ERROR_SUCCESS);
    EXPECT_EQ(key.setString("a", "b"), ERROR_SUCCESS);
}

TEST_F(durability, UnusableStoreAnswersAnErrorWithoutCrashing) {
    struct Row {
        const char* label;
        std::function<void()> prepare;
        RegStatus expectedCreate;
        bool readable; // an existing value still reads
    };
    const std::string folder = configDir() + "/ziruda";
    const std::vector<Row> rows = {
        {"config folder read-only", [&] { ::chmod(configDir().c_str(), 0555); },
         ERROR_ACCESS_DENIED, false},
        {"hive folder closed to this user",
         [&] {
             fillHive(1);
             ::chmod(folder.c_str(), 0);
         },
         ERROR_ACCESS_DENIED, false},
        {"hive file read-only",
         [&] {
             fillHive(1);
             ::chmod(folder.c_str(), 0755);
             ::chmod((folder + "/registry.db").c_str(), 0444);
         },
         ERROR_ACCESS_DENIED, true},
        {"hive folder read-only",
         [&] {
             fillHive(1);
             ::chmod(folder.c_str(), 0555);
             ::chmod((folder + "/registry.db").c_str(), 0666);
         },
         ERROR_ACCESS_DENIED, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ::chmod(configDir().c_str(), 0755);
        ::chmod(folder.c_str(), 0755);
        fs::remove_all(folder);
        row.prepare();
        // The folders are the unprivileged user's own, as they would be: a hive in another
        // user's folder is refused whatever its mode.
        if (::geteuid() == 0) {
            const auto own = [](const std::string& path) {
                ASSERT_EQ(::lchown(path.c_str(), testsupport::kNobody, testsupport::kNobody), 0)
                    << path;
            };
            own(configDir());
            if (testsupport::exists(folder)) {
                own(folder);
                for (const auto& entry : fs::directory_iterator(folder))
                    own(entry.path());
            }
        }
        const int result = testsupport::runUnprivileged([&] {
            RegKey key;
            if (RegKey::create(RegRoot::CurrentUser, "Software\\New", key) != row.expectedCreate)
                return 1;
            if (key.isOpen())
                return 2;
            if (!row.readable)
                return 0;
            // Reading still works; writing is refused.
            if (RegKey::open(RegRoot::CurrentUser, "Software\\Fill", key) != ERROR_SUCCESS)
                return 3;
            RegValue value;
            if (key.queryValue("v0", value) != ERROR_SUCCESS)
                return 4;
            if (key.setString("v1", "x") == ERROR_SUCCESS)
                return 5;
            return 0;
        });
        EXPECT_EQ(result, 0);
    }
}

} // namespace
