// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The per-user hive through the registry interface: key tree, case-insensitive names, value
// order, types and bytes, deletion, transactions, and handles used from two threads; and the
// user's folders the stores live in.

#include "platform/errnostatus.h"
#include "platform/registry.h"
#include "platform/userhome.h"
#include "tests/support/hermetic.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using testsupport::HermeticTest;

namespace {

std::vector<uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> sz(std::string_view text) {
    auto out = bytes(text);
    out.push_back(0);
    return out;
}

std::vector<std::string> valueNames(const RegKey& key) {
    std::vector<std::string> names;
    RegValue value;
    for (uint32_t i = 0; key.enumValue(i, value) == ERROR_SUCCESS; ++i)
        names.push_back(value.name);
    return names;
}

std::vector<std::string> subKeyNames(const RegKey& key) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; key.enumKey(i, name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    return names;
}

class registry : public HermeticTest {
protected:
    RegKey createKey(std::string_view path) {
        RegKey key;
        EXPECT_EQ(RegKey::create(RegRoot::CurrentUser, path, key), ERROR_SUCCESS) << path;
        return key;
    }
};

TEST_F(registry, HiveLivesInThePrivateConfigFolder) {
    RegKey key = createKey("Software");
    EXPECT_EQ(hiveFilePath(), configDir() + "/ziruda/registry.db");
    struct stat st;
    ASSERT_EQ(::stat((configDir() + "/ziruda").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(testsupport::exists(hiveFilePath()));
}

TEST_F(registry, HiveFilePathFollowsEnvironment) {
    struct Row {
        const char* label;
        std::optional<std::string> configHome;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"absolute", "/srv/conf/", "/srv/conf/ziruda/registry.db"},
        {"relative is ignored", "conf", root() + "/.config/ziruda/registry.db"},
        {"empty is ignored", "", root() + "/.config/ziruda/registry.db"},
        {"unset", std::nullopt, root() + "/.config/ziruda/registry.db"},
    };
    for (const Row& row : rows) {
        if (row.configHome)
            env().set("XDG_CONFIG_HOME", *row.configHome);
        else
            env().unset("XDG_CONFIG_HOME");
        EXPECT_EQ(hiveFilePath(), row.expected) << row.label;
    }
}

TEST_F(registry, CreateMakesParentsAndAnySpellingOfThePathOpensIt) {
    RegKey created = createKey("Software\\VORK-Soft\\Ziruda");
    EXPECT_EQ(created.fullName(), "HKEY_CURRENT_USER\\Software\\VORK-Soft\\Ziruda");
    struct Row {
        const char* label;
        const char* path;
        const char* fullName;
    };
    const Row rows[] = {
        {"same", "Software\\VORK-Soft\\Ziruda", "HKEY_CURRENT_USER\\Software\\VORK-Soft\\Ziruda"},
        {"other case", "SOFTWARE\\vork-soft\\ZIRUDA",
         "HKEY_CURRENT_USER\\Software\\VORK-Soft\\Ziruda"},
        {"stray separators", "\\Software\\\\VORK-Soft\\Ziruda\\",
         "HKEY_CURRENT_USER\\Software\\VORK-Soft\\Ziruda"},
        {"parent", "Software\\VORK-Soft", "HKEY_CURRENT_USER\\Software\\VORK-Soft"},
        {"root", "", "HKEY_CURRENT_USER"},
    };
    for (const Row& row : rows) {
        RegKey key;
        ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, row.path, key), ERROR_SUCCESS) << row.label;
        EXPECT_EQ(key.fullName(), row.fullName) << row.label;
    }
    // Created again under another spelling: still the one key, first spelling kept.
    EXPECT_EQ(createKey("software\\VORK-SOFT\\ziruda").fullName(),
              "HKEY_CURRENT_USER\\Software\\VORK-Soft\\Ziruda");
}

TEST_F(registry, MissingKeysAndValuesAreNotFound) {
    RegKey key = createKey("Software\\VORK-Soft");
    RegKey out;
    EXPECT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Nobody", out), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(key.openSubKey("Ziruda\\ToKill", out), ERROR_FILE_NOT_FOUND);
    RegValue value;
    EXPECT_EQ(key.queryValue("ShowAbout", value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.deleteValue("ShowAbout"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.deleteSubKey("Ziruda"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.enumValue(0, value), ERROR_NO_MORE_ITEMS);
    // Opening never creates.
    EXPECT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Nobody", out), ERROR_FILE_NOT_FOUND);
}

TEST_F(registry, UnopenedKeyRefusesEverything) {
    RegKey key;
    RegValue value;
    std::string name;
    EXPECT_FALSE(key.isOpen());
    EXPECT_EQ(key.queryValue("x", value), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key.setString("x", "y"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key.enumKey(0, name), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key.createSubKey("x", key), ERROR_INVALID_PARAMETER);
}

TEST_F(registry, ValuesEnumerateInCreationOrderAndOverwriteKeepsPlaceAndSpelling) {
    RegKey key = createKey("Software\\VORK-Soft\\Ziruda\\ToKill");
    for (const char* name : {"", "*.tmp", "*.BAK", "a"})
        ASSERT_EQ(key.setString(name, "1"), ERROR_SUCCESS);
    ASSERT_EQ(key.setString("*.bak", "0"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(key), (std::vector<std::string>{"", "*.tmp", "*.BAK", "a"}));
    // A fresh handle (its own connection) sees the same.
    RegKey again;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\VORK-Soft\\Ziruda\\ToKill", again),
              ERROR_SUCCESS);
    std::vector<RegValue> all;
    ASSERT_EQ(again.values(all), ERROR_SUCCESS);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].name, "*.BAK");
    EXPECT_EQ(all[2].data, sz("0"));
}

TEST_F(registry, DeletedAndRecreatedKeyStartsANewOrder) {
    RegKey settings = createKey("Software\\VORK-Soft\\Ziruda");
    RegKey section;
    ASSERT_EQ(settings.createSubKey("ToKill", section), ERROR_SUCCESS);
    for (const char* name : {"", "*.bak", "*.tmp"})
        ASSERT_EQ(section.setString(name, "1"), ERROR_SUCCESS);
    ASSERT_EQ(settings.deleteSubKey("ToKill"), ERROR_SUCCESS);

    ASSERT_EQ(settings.createSubKey("ToKill", section), ERROR_SUCCESS);
    for (const char* name : {"", "*.tmp", "*.bak"})
        ASSERT_EQ(section.setString(name, "1"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(section), (std::vector<std::string>{"", "*.tmp", "*.bak"}));
}

TEST_F(registry, NamesCompareWithoutCaseIncludingCyrillic) {
    struct Row {
        const char* label;
        const char* created;
        const char* asked;
    };
    const Row rows[] = {
        {"latin", "Software", "SOFTWARE"},
        {"cyrillic", "Ключ", "КЛЮЧ"},
        {"yo", "Ёлка", "ёЛКА"},
        {"mixed", "Диск C:", "дИСК c:"},
    };
    RegKey parent = createKey("Case");
    for (const Row& row : rows) {
        RegKey created, asked;
        ASSERT_EQ(parent.createSubKey(row.created, created), ERROR_SUCCESS) << row.label;
        ASSERT_EQ(parent.openSubKey(row.asked, asked), ERROR_SUCCESS) << row.label;
        EXPECT_EQ(asked.fullName(), "HKEY_CURRENT_USER\\Case\\" + std::string(row.created))
            << row.label;
        ASSERT_EQ(created.setString(row.created, "1"), ERROR_SUCCESS);
        ASSERT_EQ(asked.setString(row.asked, "2"), ERROR_SUCCESS);
        RegValue value;
        ASSERT_EQ(created.queryValue(row.asked, value), ERROR_SUCCESS) << row.label;
        EXPECT_EQ(value.name, row.created) << row.label;
        EXPECT_EQ(value.data, sz("2")) << row.label;
        EXPECT_EQ(valueNames(created).size(), 1u) << row.label;
    }
    // Letters that only look alike are different names.
    RegKey latin, cyrillic;
    ASSERT_EQ(parent.createSubKey("C", latin), ERROR_SUCCESS);
    EXPECT_EQ(parent.openSubKey("С", cyrillic), ERROR_FILE_NOT_FOUND); // Cyrillic Es
}

TEST_F(registry, SubKeysEnumerateSortedWithoutCaseAndInfoCountsThem) {
    RegKey key = createKey("Sorted");
    for (const char* name : {"b", "Б", "A", "c", "а"}) {
        RegKey sub;
        ASSERT_EQ(key.createSubKey(name, sub), ERROR_SUCCESS);
    }
    RegKey grandChild;
    ASSERT_EQ(key.createSubKey("b\\deeper", grandChild), ERROR_SUCCESS);
    ASSERT_EQ(key.setString("x", "1"), ERROR_SUCCESS);
    ASSERT_EQ(key.setString("y", ""), ERROR_SUCCESS);

    EXPECT_EQ(subKeyNames(key), (std::vector<std::string>{"A", "b", "c", "а", "Б"}));
    uint32_t subKeys = 0, values = 0;
    ASSERT_EQ(key.queryInfo(&subKeys, &values), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 5u); // direct subkeys only
    EXPECT_EQ(values, 2u);

    RegKey root;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "", root), ERROR_SUCCESS);
    EXPECT_EQ(subKeyNames(root), std::vector<std::string>{"Sorted"});
}

TEST_F(registry, DeleteSubKeyRemovesWholeSubtreeAndStaleHandlesSayDeleted) {
    RegKey top = createKey("Top");
    RegKey leaf = createKey("Top\\a\\b\\c");
    RegKey middle = createKey("Top\\a\\b");
    ASSERT_EQ(leaf.setString("v", "1"), ERROR_SUCCESS);
    ASSERT_EQ(middle.setString("w", "1"), ERROR_SUCCESS);

    ASSERT_EQ(top.deleteSubKey("A"), ERROR_SUCCESS);
    RegKey out;
    EXPECT_EQ(top.openSubKey("a\\b\\c", out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(top.openSubKey("a", out), ERROR_FILE_NOT_FOUND);

    RegValue value;
    std::string name;
    uint32_t count = 0;
    EXPECT_EQ(leaf.queryValue("v", value), ERROR_KEY_DELETED);
    EXPECT_EQ(leaf.setString("v", "2"), ERROR_KEY_DELETED);
    EXPECT_EQ(leaf.enumValue(0, value), ERROR_KEY_DELETED);
    EXPECT_EQ(leaf.enumKey(0, name), ERROR_KEY_DELETED);
    EXPECT_EQ(leaf.queryInfo(&count, &count), ERROR_KEY_DELETED);
    EXPECT_EQ(leaf.deleteValue("v"), ERROR_KEY_DELETED);
    EXPECT_EQ(middle.createSubKey("c", out), ERROR_KEY_DELETED);

    // The same path made again is a new, empty key; the old handle stays stale.
    RegKey fresh = createKey("Top\\a\\b\\c");
    EXPECT_TRUE(valueNames(fresh).empty());
    EXPECT_EQ(leaf.queryValue("v", value), ERROR_KEY_DELETED);

    // An empty path deletes the handle's own key.
    ASSERT_EQ(fresh.deleteSubKey(""), ERROR_SUCCESS);
    EXPECT_EQ(fresh.setString("v", "1"), ERROR_KEY_DELETED);
    RegKey root;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "", root), ERROR_SUCCESS);
    EXPECT_NE(root.deleteSubKey(""), ERROR_SUCCESS);
}

TEST_F(registry, TypesNamesAndBytesRoundTrip) {
    struct Row {
        const char* label;
        std::string name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    const std::vector<Row> rows = {
        {"string", "ShowAbout", REG_SZ, sz("1")},
        {"expandable", "Path", REG_EXPAND_SZ, sz("%TEMP%\\x")},
        {"binary with zeros", "Blob", REG_BINARY, {0, 1, 0, 255, 0}},
        {"dword", "Count", REG_DWORD, {0x2A, 0, 0, 0}},
        {"empty data", "Empty", REG_SZ, {}},
        {"unnamed", "", REG_SZ, sz("2")},
        {"invalid utf-8 name", "\xff\xfe\xc0", REG_BINARY, {7}},
        {"cyrillic text", "Имя", REG_SZ, sz("Уборщик мусора")},
        {"backslash in value name", "a\\b", REG_SZ, sz("x")},
        {"other type kept", "Multi", 7, sz("a")},
    };
    RegKey key = createKey("Types\\\xff\xfe");
    EXPECT_EQ(key.fullName(), "HKEY_CURRENT_USER\\Types\\\xff\xfe");
    for (const Row& row : rows)
        ASSERT_EQ(key.setValue(row.name, row.type, row.data), ERROR_SUCCESS) << row.label;

    RegKey reopened;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "types\\\xff\xfe", reopened), ERROR_SUCCESS);
    std::vector<RegValue> all;
    ASSERT_EQ(reopened.values(all), ERROR_SUCCESS);
    ASSERT_EQ(all.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(all[i].name, rows[i].name) << rows[i].label;
        EXPECT_EQ(all[i].type, rows[i].type) << rows[i].label;
        EXPECT_EQ(all[i].data, rows[i].data) << rows[i].label;
        RegValue one;
        ASSERT_EQ(reopened.queryValue(rows[i].name, one), ERROR_SUCCESS) << rows[i].label;
        EXPECT_EQ(one.data, rows[i].data) << rows[i].label;
    }
}

TEST_F(registry, OverlongKeyNameIsRefused) {
    RegKey key;
    EXPECT_EQ(RegKey::create(RegRoot::CurrentUser, "Long\\" + std::string(256, 'k'), key),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegKey::create(RegRoot::CurrentUser, "Long\\" + std::string(255, 'k'), key),
              ERROR_SUCCESS);
}

TEST_F(registry, HandlesInTwoThreadsWriteConcurrently) {
    constexpr int kPerThread = 150;
    createKey("Concurrent");
    const auto writer = [](const std::string& prefix, RegStatus& failure) {
        failure = ERROR_SUCCESS;
        RegKey key;
        if ((failure = RegKey::open(RegRoot::CurrentUser, "Concurrent", key)) != ERROR_SUCCESS)
            return;
        for (int i = 0; i < kPerThread && failure == ERROR_SUCCESS; ++i) {
            failure = key.setString(prefix + std::to_string(i), std::to_string(i));
            RegKey sub;
            if (failure == ERROR_SUCCESS)
                failure = key.createSubKey(prefix + "sub" + std::to_string(i % 10), sub);
        }
    };
    RegStatus first = ERROR_SUCCESS, second = ERROR_SUCCESS;
    std::thread a(writer, "a", std::ref(first));
    std::thread b(writer, "b", std::ref(second));
    a.join();
    b.join();
    EXPECT_EQ(first, ERROR_SUCCESS);
    EXPECT_EQ(second, ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Concurrent", key), ERROR_SUCCESS);
    uint32_t subKeys = 0, values = 0;
    ASSERT_EQ(key.queryInfo(&subKeys, &values), ERROR_SUCCESS);
    EXPECT_EQ(values, 2u * kPerThread);
    EXPECT_EQ(subKeys, 20u);
    // Each thread's own values stand in the order it wrote them.
    std::vector<std::string> ofA;
    for (const std::string& name : valueNames(key)) {
        if (name[0] == 'a')
            ofA.push_back(name);
    }
    ASSERT_EQ(ofA.size(), size_t{kPerThread});
    for (int i = 0; i < kPerThread; ++i)
        EXPECT_EQ(ofA[i], "a" + std::to_string(i));
}

TEST_F(registry, SubKeyHandlesOutliveTheirParentHandle) {
    RegKey child;
    {
        RegKey parent = createKey("Parent");
        ASSERT_EQ(parent.createSubKey("Child", child), ERROR_SUCCESS);
    }
    ASSERT_EQ(child.setString("v", "1"), ERROR_SUCCESS);
    RegKey moved = std::move(child);
    EXPECT_FALSE(child.isOpen());
    RegValue value;
    EXPECT_EQ(moved.queryValue("V", value), ERROR_SUCCESS);
    EXPECT_EQ(moved.fullName(), "HKEY_CURRENT_USER\\Parent\\Child");
}

TEST_F(registry, TransactionMakesItsChangesTogetherOrNotAtAll) {
    {
        RegKey key = createKey("Batch");
        ASSERT_EQ(key.setString("old", "1"), ERROR_SUCCESS);
    }
    // Reads another handle makes: "name=text" of every value and the subkeys.
    const auto seen = [] {
        RegKey other;
        std::vector<RegValue> values;
        EXPECT_EQ(RegKey::open(RegRoot::CurrentUser, "Batch", other), ERROR_SUCCESS);
        other.values(values);
        std::vector<std::string> out;
        for (const RegValue& value : values)
            out.push_back(value.name);
        for (const std::string& name : subKeyNames(other))
            out.push_back(name + "\\");
        return out;
    };
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "left without commit");
        RegKey key;
        ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Batch", key), ERROR_SUCCESS);
        RegTransaction transaction;
        ASSERT_EQ(RegTransaction::begin(key, transaction), ERROR_SUCCESS);
        EXPECT_TRUE(transaction.isActive());
        RegKey sub;
        ASSERT_EQ(key.createSubKey("Sub", sub), ERROR_SUCCESS);
        ASSERT_EQ(sub.setString("a", "1"), ERROR_SUCCESS);
        ASSERT_EQ(key.deleteValue("old"), ERROR_SUCCESS);
        ASSERT_EQ(key.setString("new", "2"), ERROR_SUCCESS);
        // A step that fails undoes only itself.
        EXPECT_EQ(key.deleteValue("never there"), ERROR_FILE_NOT_FOUND);
        RegValue value;
        EXPECT_EQ(key.queryValue("new", value), ERROR_SUCCESS); // seen inside
        EXPECT_EQ(seen(), std::vector<std::string>{"old"});     // not outside
        if (commit)
            EXPECT_EQ(transaction.commit(), ERROR_SUCCESS);
        else
            transaction = RegTransaction(); // ends it
        EXPECT_FALSE(transaction.isActive());
        EXPECT_EQ(seen(), commit ? (std::vector<std::string>{"new", "Sub\\"})
                                 : std::vector<std::string>{"old"});
    }
}

TEST_F(registry, TransactionRefusesWhatCannotTakePart) {
    RegKey key = createKey("Batch");
    RegTransaction transaction;
    EXPECT_EQ(RegTransaction::begin(RegKey(), transaction), ERROR_INVALID_PARAMETER);
    RegKey run;
    ASSERT_EQ(RegKey::open(RegRoot::LocalMachine, RunKeyPath, run), ERROR_SUCCESS);
    EXPECT_EQ(RegTransaction::begin(run, transaction), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(transaction.commit(), ERROR_INVALID_PARAMETER);

    ASSERT_EQ(RegTransaction::begin(key, transaction), ERROR_SUCCESS);
    RegTransaction second;
    RegKey sub;
    ASSERT_EQ(key.createSubKey("Sub", sub), ERROR_SUCCESS);
    EXPECT_EQ(RegTransaction::begin(sub, second), ERROR_INVALID_PARAMETER); // one at a time
    ASSERT_EQ(sub.setString("a", "1"), ERROR_SUCCESS);
    EXPECT_EQ(transaction.commit(), ERROR_SUCCESS);
    RegValue value;
    EXPECT_EQ(sub.queryValue("a", value), ERROR_SUCCESS);
}

TEST_F(registry, StatusOfAFailedSystemCall) {
    const std::pair<int, RegStatus> rows[] = {
        {0, ERROR_SUCCESS},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_ACCESS_DENIED},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_FILE_NOT_FOUND},
        {ENAMETOOLONG, ERROR_INVALID_PARAMETER},
        {ENOSPC, ERROR_CANTWRITE},
        {EDQUOT, ERROR_CANTWRITE},
        {EFBIG, ERROR_CANTWRITE},
        {EIO, ERROR_CANTWRITE},
    };
    for (const auto& [error, status] : rows)
        EXPECT_EQ(statusOfErrno(error), status) << error;
}

TEST_F(registry, UserFoldersFollowTheEnvironmentAndThePasswordEntry) {
    const passwd* entry = ::getpwuid(::geteuid());
    const std::string password = entry && entry->pw_dir && entry->pw_dir[0] == '/'
                                     ? std::string(entry->pw_dir)
                                     : std::string();
    EXPECT_EQ(passwordHomeFolder(), password);
    struct Row {
        const char* label;
        std::optional<std::string> home, configHome;
        std::string expectedHome, expectedConfig;
    };
    const std::vector<Row> rows = {
        {"both set", "/home/a", "/cfg/", "/home/a", "/cfg"},
        {"config home relative", "/home/a", "cfg", "/home/a", "/home/a/.config"},
        {"home relative", "home", std::nullopt, password, password + "/.config"},
        {"home empty", "", "", password, password + "/.config"},
        {"home unset", std::nullopt, "/cfg", password, "/cfg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        for (const auto& [name, value] :
             {std::pair{"HOME", row.home}, std::pair{"XDG_CONFIG_HOME", row.configHome}}) {
            if (value)
                env().set(name, *value);
            else
                env().unset(name);
        }
        EXPECT_EQ(homeFolder(), row.expectedHome);
        EXPECT_EQ(configHomeFolder(), row.expectedConfig);
    }
}

TEST_F(registry, UserFoldersAreMadePrivate) {
    const std::string deep = root() + "/made/for/the/user";
    ASSERT_EQ(createUserFolders(deep), 0);
    for (std::string folder = deep; folder != root();
         folder = folder.substr(0, folder.rfind('/'))) {
        struct stat st;
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(createUserFolders(deep), 0); // all there already
    testsupport::writeFile(root() + "/file", "x");
    EXPECT_EQ(createUserFolders(root() + "/file/below"), ENOTDIR);
    EXPECT_EQ(createUserFolders("relative/path"), EINVAL);
}

// Root running with another user's settings folder (as "sudo -E" leaves XDG_CONFIG_HOME): a
// link that user planted at any component of the hive's path, their folder or their file is
// never written through, and nothing outside the settings folder changes; the store answers
// an error. Root's own link is followed.
TEST_F(registry, AnotherUsersLinksFoldersAndFilesAreNeverWrittenThrough) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's links needs root";
    const std::string config = configDir(); // $XDG_CONFIG_HOME
    const std::string folder = config + "/ziruda";
    const std::string hive = folder + "/registry.db";
    const std::string outside = root() + "/outside";
    const auto theirs = [](const std::string& path) {
        ASSERT_EQ(::lchown(path.c_str(), testsupport::kNobody, testsupport::kNobody), 0) << path;
    };
    const auto plantLink = [&](const std::string& target, const std::string& at) {
        std::filesystem::create_symlink(target, at);
        theirs(at);
    };
    struct Row {
        const char* name;
        std::function<void()> plant;
        bool opens;
    };
    const std::vector<Row> rows = {
        {"the settings home", [&] { plantLink(outside + "/folder", config); }, false},
        {"the hive's folder",
         [&] {
             testsupport::makeDirs(config);
             plantLink(outside + "/folder", folder);
         },
         false},
        {"the hive, to an empty file of root's",
         [&] {
             testsupport::makeDirs(folder);
             plantLink(outside + "/empty", hive);
         },
         false},
        {"the hive as a hard link to root's file",
         [&] {
             testsupport::makeDirs(folder);
             std::filesystem::create_hard_link(outside + "/empty", hive);
         },
         false},
        {"their hive folder",
         [&] {
             testsupport::makeDirs(folder);
             theirs(folder);
         },
         false},
        {"their hive",
         [&] {
             testsupport::makeDirs(folder);
             testsupport::writeFile(hive, "");
             theirs(hive);
         },
         false},
        {"root's own link is followed",
         [&] {
             testsupport::makeDirs(root() + "/elsewhere");
             std::filesystem::create_symlink(root() + "/elsewhere", config);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(config);
        std::filesystem::remove_all(outside);
        testsupport::makeDirs(outside + "/folder");
        testsupport::writeFile(outside + "/empty", "");
        ::chmod((outside + "/empty").c_str(), 0600);
        row.plant();
        const auto before = testsupport::describeTree(outside);
        RegKey key;
        const RegStatus status = RegKey::create(RegRoot::CurrentUser, "Software\\Planted", key);
        if (status == ERROR_SUCCESS) {
            EXPECT_EQ(key.setString("v", "written"), ERROR_SUCCESS);
        }
        key.close();
        EXPECT_EQ(testsupport::describeTree(outside), before);
        if (row.opens) {
            EXPECT_EQ(status, ERROR_SUCCESS);
            EXPECT_TRUE(testsupport::exists(root() + "/elsewhere/ziruda/registry.db"));
        } else {
            EXPECT_EQ(status, ERROR_ACCESS_DENIED);
        }
    }
}

} // namespace
