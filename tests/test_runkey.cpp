// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The logon-run key under HKEY_LOCAL_MACHINE as the user's own autostart folder: when it
// opens, the desktop entries it writes, how they read back, and that the system-wide folder is
// never touched.

#include "platform/autostart.h"
#include "platform/registry.h"
#include "tests/support/hermetic.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testsupport::HermeticTest;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRunKey = RunKeyPath;

// The [Desktop Entry] group of a file as key -> raw value; fails the test on a line that is
// neither a comment, a group header nor "Key=Value", or when the file does not begin with
// the group.
std::map<std::string, std::string> desktopGroup(const std::string& content) {
    std::map<std::string, std::string> group;
    std::istringstream lines(content);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << line;
        EXPECT_EQ(group.count(line.substr(0, equals)), 0u) << "repeated key: " << line;
        if (equals != std::string::npos)
            group[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return group;
}

// The arguments an Exec value stands for, read by the desktop entry rules: first the string
// escapes, then the quoting of arguments, and "%%" for a literal percent sign.
std::vector<std::string> execArguments(std::string_view exec) {
    std::string text;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            const char next = exec[++i];
            const std::map<char, char> escapes = {
                {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
            if (escapes.count(next))
                text += escapes.at(next);
            else
                text += std::string{'\\', next};
        } else {
            text += exec[i];
        }
    }
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            current += '%', ++i, inArgument = true;
        } else if (quoted && c == '\\' && i + 1 < text.size()) {
            current += text[++i];
        } else if (c == '"') {
            quoted = !quoted, inArgument = true;
        } else if (c == ' ' && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear(), inArgument = false;
        } else {
            current += c, inArgument = true;
        }
    }
    EXPECT_FALSE(quoted) << "unbalanced quotes in " << exec;
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string text(const RegValue& value) {
    return {value.data.begin(), value.data.end()};
}

class runkey : public HermeticTest {
protected:
    RegKey openRun() {
        RegKey key;
        EXPECT_EQ(RegKey::open(RegRoot::LocalMachine, kRunKey, key), ERROR_SUCCESS);
        return key;
    }
};

TEST_F(runkey, OpensWhenTheAutostartFolderIsThereAndWritable) {
    EXPECT_EQ(autostartFolderPath(), autostartDir());
    for (std::string_view path : {kRunKey, std::string_view("software\\MICROSOFT\\windows\\"
                                                            "CurrentVersion\\RUN\\")}) {
        RegKey opened, created;
        ASSERT_EQ(RegKey::open(RegRoot::LocalMachine, path, opened), ERROR_SUCCESS) << path;
        ASSERT_EQ(RegKey::create(RegRoot::LocalMachine, path, created), ERROR_SUCCESS) << path;
        EXPECT_EQ(opened.fullName(),
                  "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    }
}

TEST_F(runkey, MissingFolderOpensEmptyAndIsMadeAtTheFirstWrite) {
    fs::remove_all(autostartDir());
    RegKey key;
    ASSERT_EQ(RegKey::open(RegRoot::LocalMachine, kRunKey, key), ERROR_SUCCESS);
    RegValue value;
    std::vector<RegValue> all = {RegValue{}};
    uint32_t count = 9;
    EXPECT_EQ(key.queryValue("ZIrudaBatch", value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.enumValue(0, value), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(key.values(all), ERROR_SUCCESS);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(key.queryInfo(nullptr, &count), ERROR_SUCCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(key.deleteValue("ZIrudaBatch"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(testsupport::exists(autostartDir())); // reading makes nothing

    ASSERT_EQ(key.setString("ZIrudaBatch", "C:\\ziruda /e"), ERROR_SUCCESS);
    struct stat st;
    ASSERT_EQ(::stat(autostartDir().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(folderEntries(autostartDir()), std::vector<std::string>{"ZIrudaBatch.desktop"});
}

TEST_F(runkey, AFolderThatCannotBeMadeFailsTheWriteOnly) {
    // Something that is not a folder stands where the folder would go.
    fs::remove_all(autostartDir());
    testsupport::writeFile(autostartDir(), "not a folder");
    RegKey key;
    EXPECT_EQ(RegKey::open(RegRoot::LocalMachine, kRunKey, key), ERROR_ACCESS_DENIED);
    // A configuration folder this user may not write.
    fs::remove_all(autostartDir());
    ASSERT_EQ(::chmod(configDir().c_str(), 0555), 0);
    const int result = testsupport::runUnprivileged([] {
        RegKey run;
        if (RegKey::open(RegRoot::LocalMachine, kRunKey, run) != ERROR_SUCCESS)
            return 1;
        return run.setString("ZIrudaBatch", "C:\\ziruda /e") == ERROR_ACCESS_DENIED ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(testsupport::exists(autostartDir()));
}

TEST_F(runkey, OpensOnlyForAUserWhoMayWriteTheFolder) {
    struct Row {
        const char* label;
        mode_t mode;
        bool opens;
    };
    const Row rows[] = {
        {"read-only folder", 0555, false},
        {"writable folder", 0777, true},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(::chmod(autostartDir().c_str(), row.mode), 0);
        const int result = testsupport::runUnprivileged([] {
            RegKey opened, created;
            const bool open = RegKey::open(RegRoot::LocalMachine, kRunKey, opened) == ERROR_SUCCESS;
            const bool create =
                RegKey::create(RegRoot::LocalMachine, kRunKey, created) == ERROR_SUCCESS;
            if (open != create)
                return 2;
            return open ? 1 : 0;
        });
        EXPECT_EQ(result, row.opens ? 1 : 0) << row.label;
    }
}

TEST_F(runkey, ValueIsADesktopEntryRunningTheTranslatedCommand) {
    const std::string d = driveDir();
    struct Row {
        const char* label;
        std::string command;
        std::vector<std::string> arguments;
    };
    const std::vector<Row> rows = {
        {"program at the drive root", "C:\\ziruda /e /t", {d + "/ziruda", "/e", "/t"}},
        {"folder with spaces",
         "C:\\Program Folder\\ziruda /e",
         {d + "/Program Folder/ziruda", "/e"}},
        {"current folder is the root", "C:\\\\ziruda /t", {d + "/ziruda", "/t"}},
        {"characters the shell would take",
         "C:\\a$b`c;d\\100%\\ziruda -E",
         {d + "/a$b`c;d/100%/ziruda", "-E"}},
        {"no switches", "C:\\ziruda", {d + "/ziruda"}},
        {"no drive covers it", "Q:\\ziruda /e", {"Q:\\ziruda", "/e"}},
        {"cyrillic folder", "C:\\Программы\\ziruda /t", {d + "/Программы/ziruda", "/t"}},
    };
    RegKey run = openRun();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(run.setString("ZIrudaBatch", row.command), ERROR_SUCCESS);
        // Written whole, with no temporary file left behind.
        EXPECT_EQ(folderEntries(autostartDir()), std::vector<std::string>{"ZIrudaBatch.desktop"});
        const auto group =
            desktopGroup(testsupport::readFile(autostartDir() + "/ZIrudaBatch.desktop"));
        EXPECT_EQ(group.at("Type"), "Application");
        EXPECT_EQ(group.at("Name"), "ZIrudaBatch");
        EXPECT_EQ(group.at("X-GNOME-Autostart-enabled"), "true");
        EXPECT_EQ(execArguments(group.at("Exec")), row.arguments);
        // The desktop's own checker, where it is installed, must accept the entry too.
        if (testsupport::exists("/usr/bin/desktop-file-validate")) {
            const std::string check =
                "/usr/bin/desktop-file-validate '" + autostartDir() + "/ZIrudaBatch.desktop' >&2";
            EXPECT_EQ(std::system(check.c_str()), 0);
        }

        RegValue value;
        ASSERT_EQ(openRun().queryValue("ZIrudaBatch", value), ERROR_SUCCESS);
        EXPECT_EQ(value.name, "ZIrudaBatch");
        EXPECT_EQ(value.type, REG_SZ);
        EXPECT_EQ(text(value), row.command + std::string(1, '\0'));
    }
}

TEST_F(runkey, ExactTextSurvivesEscapes) {
    RegKey run = openRun();
    for (const std::string command :
         {" C:\\x\\ziruda /e ", "C:\\tab\there\\ziruda", "line\nbreak\\s", ""}) {
        ASSERT_EQ(run.setString("Odd", command), ERROR_SUCCESS);
        RegValue value;
        ASSERT_EQ(run.queryValue("odd", value), ERROR_SUCCESS);
        EXPECT_EQ(text(value), command + std::string(1, '\0'));
    }
}

TEST_F(runkey, FolderFollowsTheConfigHome) {
    struct Row {
        const char* label;
        std::optional<std::string> configHome;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"absolute, with spaces and a trailing slash", root() + "/my config/",
         root() + "/my config/autostart"},
        {"relative is ignored", "conf", root() + "/.config/autostart"},
        {"empty is ignored", "", root() + "/.config/autostart"},
        {"unset", std::nullopt, root() + "/.config/autostart"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.configHome)
            env().set("XDG_CONFIG_HOME", *row.configHome);
        else
            env().unset("XDG_CONFIG_HOME");
        EXPECT_EQ(autostartFolderPath(), row.expected);
        RegKey run = openRun();
        ASSERT_EQ(run.setString("ZIrudaBatch", "C:\\ziruda /e"), ERROR_SUCCESS);
        EXPECT_TRUE(testsupport::exists(row.expected + "/ZIrudaBatch.desktop"));
        ASSERT_EQ(run.deleteValue("ZIrudaBatch"), ERROR_SUCCESS);
    }
}

TEST_F(runkey, SystemAutostartFolderIsNeverTouched) {
    // An entry an earlier version put into the system-wide folder, and another program's.
    const std::string old = systemAutostartDir() + "/ZIrudaBatch.desktop";
    const std::string oldEntry = "[Desktop Entry]\nType=Application\nName=ZIrudaBatch\n"
                                 "Exec=\"/opt/ziruda\" \"/e\"\nX-Ziruda-Value=C:\\\\ziruda /e\n";
    testsupport::writeFile(old, oldEntry);
    testsupport::writeFile(systemAutostartDir() + "/agent.desktop",
                           "[Desktop Entry]\nType=Application\nExec=/usr/bin/agent\n");
    RegKey run = openRun();
    RegValue value;
    EXPECT_EQ(run.queryValue("ZIrudaBatch", value), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(run.setString("ZIrudaBatch", "C:\\ziruda /t"), ERROR_SUCCESS);
    std::vector<RegValue> all;
    ASSERT_EQ(run.values(all), ERROR_SUCCESS);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(text(all[0]), std::string("C:\\ziruda /t") + '\0');
    ASSERT_EQ(run.deleteValue("ZIrudaBatch"), ERROR_SUCCESS);
    EXPECT_EQ(testsupport::readFile(old), oldEntry);
    EXPECT_EQ(folderEntries(systemAutostartDir()),
              (std::vector<std::string>{"ZIrudaBatch.desktop", "agent.desktop"}));
}

TEST_F(runkey, NamesIgnoreCaseAndDeleteRemovesTheFile) {
    RegKey run = openRun();
    ASSERT_EQ(run.setString("ZIrudaBatch", "C:\\ziruda /e"), ERROR_SUCCESS);
    ASSERT_EQ(run.setString("ZIRUDABATCH", "C:\\ziruda /t"), ERROR_SUCCESS);
    EXPECT_EQ(folderEntries(autostartDir()), std::vector<std::string>{"ZIrudaBatch.desktop"});
    RegValue value;
    ASSERT_EQ(run.queryValue("zirudabatch", value), ERROR_SUCCESS);
    EXPECT_EQ(text(value), std::string("C:\\ziruda /t") + '\0');

    ASSERT_EQ(run.deleteValue("zirudaBatch"), ERROR_SUCCESS);
    EXPECT_TRUE(folderEntries(autostartDir()).empty());
    EXPECT_EQ(run.deleteValue("ZIrudaBatch"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(run.queryValue("ZIrudaBatch", value), ERROR_FILE_NOT_FOUND);
}

TEST_F(runkey, EnumeratesEntriesByNameAndReadsForeignOnesByTheirExecLine) {
    testsupport::writeFile(autostartDir() + "/agent.desktop",
                           "[Desktop Entry]\nType=Application\nName=Agent\n"
                           "Exec=/usr/bin/agent --quiet\n");
    testsupport::writeFile(autostartDir() + "/readme.txt", "not an entry");
    testsupport::makeDirs(autostartDir() + "/folder.desktop");
    RegKey run = openRun();
    ASSERT_EQ(run.setString("ZIrudaBatch", "C:\\ziruda /e"), ERROR_SUCCESS);
    ASSERT_EQ(run.setString("Beta", "C:\\beta"), ERROR_SUCCESS);

    std::vector<RegValue> all;
    ASSERT_EQ(run.values(all), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (const RegValue& value : all)
        names.push_back(value.name);
    EXPECT_EQ(names, (std::vector<std::string>{"agent", "Beta", "ZIrudaBatch"}));
    EXPECT_EQ(text(all[0]), std::string("/usr/bin/agent --quiet") + '\0');
    RegValue second;
    ASSERT_EQ(run.enumValue(1, second), ERROR_SUCCESS);
    EXPECT_EQ(second.name, "Beta");
    EXPECT_EQ(run.enumValue(3, second), ERROR_NO_MORE_ITEMS);
    uint32_t subKeys = 9, values = 0;
    ASSERT_EQ(run.queryInfo(&subKeys, &values), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 3u);
}

TEST_F(runkey, RefusesWhatAFolderCannotHold) {
    RegKey run = openRun();
    const std::vector<uint8_t> dword = {1, 0, 0, 0};
    EXPECT_EQ(run.setValue("Number", REG_DWORD, dword), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(run.setString("a/b", "x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(run.setString("", "x"), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(folderEntries(autostartDir()).empty());
    RegKey sub;
    EXPECT_EQ(run.openSubKey("Nested", sub), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(run.createSubKey("Nested", sub), ERROR_ACCESS_DENIED);
}

TEST_F(runkey, WriteToAFolderThatBecameReadOnlyFailsCleanly) {
    // The unprivileged user owns the folder, so that it can take its own write right away
    // after the key was opened.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(autostartDir().c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    }
    const int result = testsupport::runUnprivileged([this] {
        RegKey run;
        if (RegKey::open(RegRoot::LocalMachine, kRunKey, run) != ERROR_SUCCESS)
            return 1;
        if (::chmod(autostartDir().c_str(), 0555) != 0)
            return 2;
        return run.setString("ZIrudaBatch", "C:\\ziruda /e") == ERROR_ACCESS_DENIED ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(folderEntries(autostartDir()).empty());
}

TEST_F(runkey, OtherMachineKeysDoNotExist) {
    for (const char* path :
         {"", "SOFTWARE", "SOFTWARE\\Microsoft",
          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Sub", "SYSTEM\\CurrentControlSet"}) {
        RegKey key;
        EXPECT_EQ(RegKey::open(RegRoot::LocalMachine, path, key), ERROR_FILE_NOT_FOUND) << path;
        EXPECT_EQ(RegKey::create(RegRoot::LocalMachine, path, key), ERROR_ACCESS_DENIED) << path;
    }
}

} // namespace
