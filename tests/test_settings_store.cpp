// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/settingsstore.h"
#include "tests/support/hermetic.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace settings;
using platform::RegKey;
using platform::RegRoot;
using platform::RegValue;
using testsupport::HermeticTest;

namespace {

std::vector<uint8_t> bytes(std::string_view text, bool terminated = true) {
    std::vector<uint8_t> out(text.begin(), text.end());
    if (terminated)
        out.push_back(0);
    return out;
}

// Puts a raw value into the settings key (or one of its sections), as a user's hand might.
void putRaw(std::string_view section, std::string_view name, uint32_t type,
            const std::vector<uint8_t>& data) {
    std::string path(SettingsKey);
    if (!section.empty())
        path += "\\" + std::string(section);
    RegKey key;
    ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, path, key), platform::ERROR_SUCCESS);
    ASSERT_EQ(key.setValue(name, type, data), platform::ERROR_SUCCESS);
}

std::vector<RegValue> rawValues(std::string_view section) {
    std::string path(SettingsKey);
    if (!section.empty())
        path += "\\" + std::string(section);
    RegKey key;
    std::vector<RegValue> values;
    if (RegKey::open(RegRoot::CurrentUser, path, key) == platform::ERROR_SUCCESS)
        key.values(values);
    return values;
}

std::vector<std::pair<std::string, std::string>> maskSection() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& v : rawValues(MaskSection))
        out.emplace_back(v.name, std::string(v.data.begin(), v.data.end()));
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
const std::string Z(1, '\0');

class SettingsStoreTest : public HermeticTest {};

TEST_F(SettingsStoreTest, ReadingRule) {
    struct Row {
        const char* label;
        uint32_t type;
        std::vector<uint8_t> data;
        int integerWithDefault7;
        bool boolWithDefaultTrue;
        bool boolWithDefaultFalse;
    };
    const std::vector<Row> rows = {
        {"one", platform::REG_SZ, bytes("1"), 1, true, true},
        {"two reads true", platform::REG_SZ, bytes("2"), 2, true, true},
        {"minus one reads true", platform::REG_SZ, bytes("-1"), -1, true, true},
        {"zero", platform::REG_SZ, bytes("0"), 0, false, false},
        {"not a number", platform::REG_SZ, bytes("abc"), 7, true, false},
        {"empty text", platform::REG_SZ, bytes(""), 7, true, false},
        {"empty data", platform::REG_SZ, {}, 7, true, false},
        {"text after the zero byte ignored", platform::REG_SZ, bytes(std::string("12\0x", 4)), 12,
         true, true},
        {"unexpanded string", platform::REG_EXPAND_SZ, bytes("5"), 5, true, true},
        {"expand string not a number", platform::REG_EXPAND_SZ, bytes("%TEMP%"), 7, true, false},
        {"trailing blank", platform::REG_SZ, bytes("1 "), 7, true, false},
        {"past 32 bits", platform::REG_SZ, bytes("4294967297"), 7, true, false},
    };
    Settings store;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        putRaw("", "Value", row.type, row.data);
        EXPECT_EQ(store.readInteger("", "Value", 7), row.integerWithDefault7);
        EXPECT_EQ(store.readBool("", "Value", true), row.boolWithDefaultTrue);
        EXPECT_EQ(store.readBool("", "Value", false), row.boolWithDefaultFalse);
    }
    // Missing value, missing section: the default, no error.
    EXPECT_EQ(store.readInteger("", "Absent", 42), 42);
    EXPECT_EQ(store.readInteger("NoSuchSection", "Value", -3), -3);
    EXPECT_TRUE(store.readBool("NoSuchSection", "Value", true));
}

TEST_F(SettingsStoreTest, NonStringTypesRaiseTheExactMessage) {
    putRaw("", "ShowAbout", platform::REG_DWORD, {1, 0, 0, 0});
    putRaw("ToKill", "*.bak", platform::REG_BINARY, {1});
    Settings store;
    try {
        store.readBool("", "ShowAbout", true);
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'ShowAbout'");
    }
    try {
        store.readBool(MaskSection, "*.bak", false);
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for '*.bak'");
    }
}

TEST_F(SettingsStoreTest, WritesAreZeroTerminatedStringsInDecimal) {
    Settings store;
    store.writeBool("", "SReport", true);
    store.writeBool("", "AlertTMP", false);
    store.writeInteger("Sub", "Count", -12);
    const auto top = rawValues("");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].type, platform::REG_SZ);
    EXPECT_EQ(top[0].data, bytes("1"));
    EXPECT_EQ(top[1].data, bytes("0"));
    const auto sub = rawValues("Sub");
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].data, bytes("-12"));
}

TEST_F(SettingsStoreTest, ValueNamesKeepCreationOrderAndIgnoreCase) {
    Settings store;
    store.writeBool("S", "b", true);
    store.writeBool("S", "a", true);
    store.writeBool("S", "Ж", true);
    store.writeBool("S", "B", false); // the same value as "b": keeps its place
    std::vector<std::string> names = {"stale"};
    store.listValueNames("S", names);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "Ж"}));
    EXPECT_FALSE(store.readBool("S", "b", true));
    EXPECT_TRUE(store.readBool("S", "ж", false));

    store.listValueNames("Missing", names); // left as it was
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "Ж"}));

    store.eraseSection("S");
    store.writeBool("S", "a", true);
    store.writeBool("S", "b", true);
    store.listValueNames("S", names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

TEST_F(SettingsStoreTest, MaskListRoundTrip) {
    const std::vector<MaskEntry> masks = {{"*.old", false}, {"*.bak", true}, {"~*", true}};
    {
        Settings store;
        store.writeInteger(MaskSection, "", 1);
        store.writeBool(MaskSection, "*.zzz", true); // gone after the rewrite
        writeMaskList(store, masks);
    }
    EXPECT_EQ(maskSection(),
              (Pairs{{"", "3" + Z}, {"*.old", "0" + Z}, {"*.bak", "1" + Z}, {"~*", "1" + Z}}));
    Settings store;
    std::vector<MaskEntry> read;
    EXPECT_EQ(readMaskList(store, read), 3);
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < masks.size(); ++i) {
        EXPECT_EQ(read[i].mask, masks[i].mask);
        EXPECT_EQ(read[i].checked, masks[i].checked);
    }
}

TEST_F(SettingsStoreTest, EmptyMaskListStaysEmpty) {
    {
        Settings store;
        writeFirstRunDefaults(store);
        writeMaskList(store, {});
    }
    EXPECT_EQ(maskSection(), (Pairs{{"", "0" + Z}}));
    Settings store;
    writeFirstRunDefaults(store); // a later start does not bring the defaults back
    EXPECT_EQ(maskSection(), (Pairs{{"", "0" + Z}}));
    std::vector<MaskEntry> target = {{"untouched", true}};
    EXPECT_EQ(readMaskList(store, target), 0);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].mask, "untouched");
}

TEST_F(SettingsStoreTest, FirstRunDefaults) {
    struct Row {
        const char* label;
        Pairs before;
        Pairs after;
    };
    const std::vector<Row> rows = {
        {"new user", {}, {{"", "2" + Z}, {"*.bak", "1" + Z}, {"*.tmp", "1" + Z}}},
        {"count 666 by hand keeps other masks",
         {{"", "666"}, {"*.old", "0"}, {"*.bak", "0"}},
         {{"", "2" + Z}, {"*.old", "0" + Z}, {"*.bak", "1" + Z}, {"*.tmp", "1" + Z}}},
        {"count 0 stays", {{"", "0"}}, {{"", "0" + Z}}},
        {"count 1 stays", {{"", "1"}, {"*.log", "1"}}, {{"", "1" + Z}, {"*.log", "1" + Z}}},
        {"unreadable count reads as no list",
         {{"", "abc"}},
         {{"", "2" + Z}, {"*.bak", "1" + Z}, {"*.tmp", "1" + Z}}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        {
            Settings store;
            store.eraseSection(MaskSection);
        }
        for (const auto& [name, text] : row.before)
            putRaw(MaskSection, name, platform::REG_SZ, bytes(text));
        Settings store;
        writeFirstRunDefaults(store);
        EXPECT_EQ(maskSection(), row.after);
    }
}

TEST_F(SettingsStoreTest, FirstStartKilledAtRandomMomentsLeavesNoHalfList) {
    const Pairs defaults = {{"", "2" + Z}, {"*.bak", "1" + Z}, {"*.tmp", "1" + Z}};
    // How long the defaults take here, so that the kills fall inside their writing.
    const auto started = std::chrono::steady_clock::now();
    {
        Settings store;
        writeFirstRunDefaults(store);
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
    std::mt19937 random(3);
    int whole = 0, none = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        env().set("XDG_CONFIG_HOME", root() + "/start" + std::to_string(round));
        const testsupport::KilledChild start = testsupport::killPartWay(
            [](const auto& report) {
                Settings store;
                report(0);
                writeFirstRunDefaults(store);
            },
            1, std::uniform_int_distribution<long>(0, took + took / 2)(random));
        ASSERT_TRUE(start.killed);

        const Pairs after = maskSection();
        EXPECT_TRUE(after.empty() || after == defaults);
        (after.empty() ? none : whole) += 1;
        // The next start finds either nothing, and writes the defaults, or the whole list.
        Settings store;
        writeFirstRunDefaults(store);
        EXPECT_EQ(maskSection(), defaults);
    }
    RecordProperty("killed before the defaults were stored", none);
    RecordProperty("killed after", whole);
}

TEST_F(SettingsStoreTest, BatchThatFailsHalfWayChangesNothing) {
    // The disk "fills up" in a child: no file may grow past its present size.
    const std::vector<MaskEntry> old = {{"*.bak", true}, {"*.tmp", false}};
    {
        Settings store;
        store.writeBool("", "ConfirmEach", true);
        writeMaskList(store, old);
    }
    const Pairs before = maskSection();
    const off_t limit = static_cast<off_t>(std::filesystem::file_size(platform::hiveFilePath()));
    const int result = testsupport::runInChild([limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            return 1;
        std::vector<MaskEntry> masks;
        for (int i = 0; i < 400; ++i)
            masks.push_back({"*.mask-with-a-long-name-" + std::to_string(i), i % 2 == 0});
        Settings store;
        SettingsBatch batch;
        batch.writeBool("", "ConfirmEach", false);
        writeMaskList(batch, masks);
        try {
            store.commit(batch);
        } catch (const SettingsError& e) {
            const std::string text = e.what();
            const std::string prefix = "Failed to set data for '*.mask-with-a-long-name-";
            return text.starts_with(prefix) && text.ends_with("'") ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(maskSection(), before);
    Settings store;
    EXPECT_TRUE(store.readBool("", "ConfirmEach", false));
}

TEST_F(SettingsStoreTest, BatchRaisesTheErrorOfTheWriteThatFailed) {
    // ToKill taken by a value of another type is no obstacle; a section name too long for a key
    // is: its write fails, and the writes before it are not kept either.
    Settings store;
    SettingsBatch batch;
    batch.writeBool("", "SReport", false);
    batch.writeInteger(std::string(300, 'k'), "Count", 1);
    batch.writeBool("", "AlertTMP", false);
    try {
        store.commit(batch);
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to create key " + std::string(300, 'k'));
    }
    EXPECT_TRUE(rawValues("").empty());
    SettingsBatch empty;
    store.commit(empty); // nothing to do
    EXPECT_TRUE(rawValues("").empty());
}

TEST_F(SettingsStoreTest, CountLargerThanTheMasksPresent) {
    putRaw(MaskSection, "", platform::REG_SZ, bytes("3"));
    putRaw(MaskSection, "*.bak", platform::REG_SZ, bytes("1"));
    Settings store;
    std::vector<MaskEntry> target;
    try {
        readMaskList(store, target);
        FAIL() << "no error";
    } catch (const ListIndexError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (1)");
    }
    ASSERT_EQ(target.size(), 1u);
    EXPECT_TRUE(target[0].checked);
}

TEST_F(SettingsStoreTest, RunKeyRoundTrip) {
    RunKey run;
    ASSERT_TRUE(run.isOpen());
    EXPECT_EQ(run.readText(BatchValueName), "");
    const std::string command = "C:\\\\ziruda /e /t";
    run.writeText(BatchValueName, command);
    EXPECT_EQ(RunKey().readText(BatchValueName), command);
    run.deleteValue(BatchValueName);
    run.deleteValue(BatchValueName); // already gone: silent
    EXPECT_EQ(RunKey().readText(BatchValueName), "");
}

TEST_F(SettingsStoreTest, RunKeyMakesAMissingFolderAtTheFirstWrite) {
    // A user who never had an autostart folder, nor a configuration folder at all.
    const std::string config = root() + "/fresh/config";
    env().set("XDG_CONFIG_HOME", config);
    RunKey run;
    ASSERT_TRUE(run.isOpen());
    EXPECT_EQ(run.readText(BatchValueName), "");
    run.deleteValue(BatchValueName);
    EXPECT_FALSE(std::filesystem::exists(root() + "/fresh")); // reading makes nothing

    run.writeText(BatchValueName, "C:\\ziruda /e");
    EXPECT_EQ(RunKey().readText(BatchValueName), "C:\\ziruda /e");
    for (const std::string& folder : {root() + "/fresh", config, config + "/autostart"}) {
        struct stat st;
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
        EXPECT_EQ(st.st_uid, ::geteuid()) << folder;
    }
}

TEST_F(SettingsStoreTest, RunKeyUnopenedWhenTheFolderIsReadOnly) {
    ASSERT_EQ(::chmod(autostartDir().c_str(), 0555), 0);
    const int result = testsupport::runUnprivileged([] {
        RunKey run;
        if (run.isOpen())
            return 1;
        if (!run.readText(BatchValueName).empty())
            return 2;
        run.deleteValue(BatchValueName);
        try {
            run.writeText(BatchValueName, "C:\\ziruda /t");
        } catch (const SettingsError& e) {
            return std::string(e.what()) == "Failed to set data for 'ZIrudaBatch'" ? 0 : 3;
        }
        return 4;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(SettingsStoreTest, DamagedHiveIsReportedAndLeftAsItWas) {
    const std::string dir = configDir() + "/ziruda";
    std::filesystem::create_directories(dir);
    const std::string hive = platform::hiveFilePath();
    const std::string garbage(4096, '\x5a');
    testsupport::writeFile(hive, garbage);
    try {
        Settings store;
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_STREQ(e.what(), "Failed to create key Software\\VORK-Soft\\Ziruda");
    }
    EXPECT_EQ(testsupport::readFile(hive), garbage);
}

TEST_F(SettingsStoreTest, UnwritableConfigFolderIsAnError) {
    ASSERT_EQ(::chmod(configDir().c_str(), 0555), 0);
    const int result = testsupport::runUnprivileged([] {
        try {
            Settings store;
        } catch (const SettingsError& e) {
            return std::string(e.what()) == "Failed to create key Software\\VORK-Soft\\Ziruda" ? 0
                                                                                               : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
