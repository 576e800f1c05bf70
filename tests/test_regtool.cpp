// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// ziruda-reg run as a real process against a real hive in a private folder.

#include "platform/registry.h"
#include "tests/support/hermetic.h"

#include <QString>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testsupport::readFile;
using testsupport::writeFile;

using Result = testsupport::ProcessResult;

// Starts the tool with this process's environment (the fixture's), `input` as its standard
// input, and collects its output through files in `captureDir`.
Result runTool(const std::vector<std::string>& args, const std::string& captureDir,
               const std::string& input = "") {
    std::vector<std::string> argv{ZIRUDA_REG_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runProcess(argv, captureDir, input);
}

constexpr const char* kOk = "The operation completed successfully.\n";

std::vector<uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Named after the test file so that "ctest -R regtool" selects these tests.
class regtool : public testsupport::HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        // World-writable so that a child that dropped root can leave its output here too.
        captureDir_ = root() + "/capture";
        testsupport::makeDirs(captureDir_);
        ::chmod(captureDir_.c_str(), 0777);
    }

    Result run(const std::vector<std::string>& args, const std::string& input = "") {
        return runTool(args, captureDir_, input);
    }
    // Just the exit status.
    int run_(const std::vector<std::string>& args, const std::string& input) {
        return run(args, input).status;
    }

    // Runs a command that must succeed and returns what it printed.
    std::string ok(const std::vector<std::string>& args) {
        const Result result = run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.out;
    }

    // A failure is exit status 1, nothing on standard output and one "ERROR:" line.
    std::string fails(const std::vector<std::string>& args) {
        const Result result = run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with("ERROR: ")) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        return result.err;
    }

    // The key the fixtures use, filled straight through the store, in an order that is not
    // alphabetical so that creation order shows.
    void makeSampleKey() {
        RegKey key;
        ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Software\\Test", key), ERROR_SUCCESS);
        ASSERT_EQ(key.setString("Text", "hello world"), ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("Path", REG_EXPAND_SZ, bytes(std::string("%HOME%\\x\0", 10))),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("Count", REG_DWORD, std::vector<uint8_t>{0x1f, 0, 0, 0}),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("Blob", REG_BINARY, std::vector<uint8_t>{0x01, 0xab, 0x00, 0xff}),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.setString("", "default"), ERROR_SUCCESS);
        RegKey sub;
        ASSERT_EQ(key.createSubKey("Beta", sub), ERROR_SUCCESS);
        ASSERT_EQ(sub.setString("b", "2"), ERROR_SUCCESS);
        ASSERT_EQ(key.createSubKey("Alpha\\Deep", sub), ERROR_SUCCESS);
        ASSERT_EQ(sub.setValue("d", REG_DWORD, std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff}),
                  ERROR_SUCCESS);
    }

    std::string captureDir_;
};

constexpr const char* kSampleValues = "    Text    REG_SZ    hello world\n"
                                      "    Path    REG_EXPAND_SZ    %HOME%\\x\n"
                                      "    Count    REG_DWORD    0x1f\n"
                                      "    Blob    REG_BINARY    01AB00FF\n"
                                      "    (Default)    REG_SZ    default\n";

TEST_F(regtool, QueryPrintsKeysAndValuesInTheirFormat) {
    makeSampleKey();
    const std::string top = "HKEY_CURRENT_USER\\Software\\Test\n";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
    };
    const Row rows[] = {
        {"all values", {"query", "HKCU\\Software\\Test"}, top + kSampleValues + "\n"},
        {"one value, case ignored",
         {"QUERY", "hkey_current_user\\software\\test", "-V", "count"},
         top + "    Count    REG_DWORD    0x1f\n\n"},
        {"unnamed value",
         {"query", "HKCU\\Software\\Test", "/ve"},
         top + "    (Default)    REG_SZ    default\n\n"},
        {"subtree, depth first by name",
         {"query", "HKCU\\Software\\Test", "/s"},
         top + kSampleValues + "\n" + "HKEY_CURRENT_USER\\Software\\Test\\Alpha\n\n" +
             "HKEY_CURRENT_USER\\Software\\Test\\Alpha\\Deep\n" +
             "    d    REG_DWORD    0xffffffff\n\n" + "HKEY_CURRENT_USER\\Software\\Test\\Beta\n" +
             "    b    REG_SZ    2\n\n"},
        {"one value searched in the subtree",
         {"query", "HKCU\\Software\\Test", "/v", "D", "/S"},
         "HKEY_CURRENT_USER\\Software\\Test\\Alpha\\Deep\n    d    REG_DWORD    0xffffffff\n\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ok(row.args), row.expected);
    }
}

TEST_F(regtool, QueryShowsOtherTypesAsHexAndUnknownTypesByNumber) {
    {
        RegKey key;
        ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Odd", key), ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("none", REG_NONE, std::vector<uint8_t>{0xde, 0xad}), ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("qword", 11, std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("short", REG_DWORD, std::vector<uint8_t>{1, 2}), ERROR_SUCCESS);
        ASSERT_EQ(key.setValue("cut", REG_SZ, bytes(std::string("ab\0cd\0", 6))), ERROR_SUCCESS);
    }
    EXPECT_EQ(ok({"query", "HKCU\\Odd"}), "HKEY_CURRENT_USER\\Odd\n"
                                          "    none    REG_NONE    DEAD\n"
                                          "    qword    REG_QWORD    0x1\n"
                                          "    short    REG_DWORD    0102\n"
                                          "    cut    REG_SZ    ab\n\n");
}

TEST_F(regtool, MissingKeysAndValuesAndBadCommandLinesFail) {
    makeSampleKey();
    struct Row {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    };
    const Row rows[] = {
        {"missing key", {"query", "HKCU\\Software\\Nothing"}, "key not found"},
        {"missing value", {"query", "HKCU\\Software\\Test", "/v", "nothing"}, "value not found"},
        {"missing value anywhere below",
         {"query", "HKCU\\Software\\Test", "/v", "x", "/s"},
         "value not found"},
        {"unknown root", {"query", "HKCR\\Software"}, "invalid key name"},
        {"empty key component", {"query", "HKCU\\Software\\\\Test"}, "invalid key name"},
        {"unknown operation", {"copy", "HKCU\\Software"}, "invalid operation"},
        {"option of another operation", {"query", "HKCU\\Software", "/va"}, "invalid option"},
        {"option without its argument", {"query", "HKCU\\Software", "/v"}, "needs an argument"},
        {"two value choices", {"delete", "HKCU\\Software\\Test", "/v", "a", "/ve"}, "only one"},
        {"no key", {"add"}, "too few arguments"},
        {"extra argument", {"query", "HKCU\\Software", "HKCU\\Other"}, "unexpected argument"},
        {"missing key to delete", {"delete", "HKCU\\Software\\Nothing", "/f"}, "key not found"},
        {"missing value to delete",
         {"delete", "HKCU\\Software\\Test", "/v", "nothing"},
         "value not found"},
        {"a root", {"delete", "HKCU"}, "root key cannot be deleted"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(fails(row.args).find(row.message), std::string::npos);
    }
}

TEST_F(regtool, UsageGoesToStandardOutput) {
    const Result help = run({"/?"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("ziruda-reg query KEY"), std::string::npos);
    const Result none = run({});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, help.out);
    for (const std::vector<std::string>& other : {std::vector<std::string>{"export", "-?"},
                                                  {"--help"},
                                                  {"-h"},
                                                  {"/H"},
                                                  {"query", "--help"}}) {
        const Result same = run(other);
        EXPECT_EQ(same.status, 0) << other[0];
        EXPECT_EQ(same.out, help.out) << other[0];
    }
    const Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ziruda-reg 0.0.3.10\n");
}

TEST_F(regtool, LocalMachineRunKeyIsTheAutostartFolder) {
    const std::string run = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    EXPECT_EQ(ok({"add", run, "/v", "Ziruda", "/d", "C:\\z.exe /auto"}), kOk);
    EXPECT_TRUE(testsupport::exists(autostartDir() + "/Ziruda.desktop"));
    EXPECT_EQ(ok({"query", run}),
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\n"
              "    Ziruda    REG_SZ    C:\\z.exe /auto\n\n");
    EXPECT_EQ(ok({"delete", run, "/v", "ziruda"}), kOk);
    EXPECT_FALSE(testsupport::exists(autostartDir() + "/Ziruda.desktop"));
}

TEST_F(regtool, AddStoresEachTypeAsItsBytes) {
    struct Row {
        const char* name;
        std::vector<std::string> options;
        const char* shown; // the value's line in query
    };
    const Row rows[] = {
        {"string by default",
         {"/v", "s", "/d", "a \"b\" c\\d"},
         "    s    REG_SZ    a \"b\" c\\d\n"},
        {"empty string", {"/v", "e"}, "    e    REG_SZ    \n"},
        {"unnamed", {"/ve", "/d", "x"}, "    (Default)    REG_SZ    x\n"},
        {"expandable",
         {"/v", "p", "/t", "REG_EXPAND_SZ", "/d", "%PATH%"},
         "    p    REG_EXPAND_SZ    %PATH%\n"},
        {"dword decimal",
         {"/v", "n", "/t", "reg_dword", "/d", "4294967295"},
         "    n    REG_DWORD    0xffffffff\n"},
        {"dword hex", {"-v", "h", "-T", "REG_DWORD", "-D", "0X1F"}, "    h    REG_DWORD    0x1f\n"},
        {"binary",
         {"/v", "b", "/t", "REG_BINARY", "/d", "00ff1A"},
         "    b    REG_BINARY    00FF1A\n"},
        {"none", {"/v", "z", "/t", "REG_NONE", "/d", "beef"}, "    z    REG_NONE    BEEF\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"add", "HKCU\\Software\\Added\\" + std::string(row.name)};
        args.insert(args.end(), row.options.begin(), row.options.end());
        args.push_back("/f");
        EXPECT_EQ(ok(args), kOk);
        EXPECT_EQ(ok({"query", args[1]}),
                  "HKEY_CURRENT_USER\\" + args[1].substr(5) + "\n" + row.shown + "\n");
    }
    // Overwriting keeps the value's place; without /f nothing is asked either.
    ok({"add", "HKCU\\Order", "/v", "first", "/d", "1"});
    ok({"add", "HKCU\\Order", "/v", "second", "/d", "2"});
    ok({"add", "HKCU\\Order", "/v", "first", "/t", "REG_DWORD", "/d", "3"});
    EXPECT_EQ(ok({"query", "HKCU\\Order"}), "HKEY_CURRENT_USER\\Order\n"
                                            "    first    REG_DWORD    0x3\n"
                                            "    second    REG_SZ    2\n\n");
}

TEST_F(regtool, AddRefusesBadDataAndCreatesNothing) {
    struct Row {
        const char* name;
        std::vector<std::string> options;
        const char* message;
    };
    const Row rows[] = {
        {"dword too large", {"/t", "REG_DWORD", "/d", "4294967296"}, "out of range"},
        {"dword hex too large", {"/t", "REG_DWORD", "/d", "0x100000000"}, "out of range"},
        {"dword not a number", {"/t", "REG_DWORD", "/d", "12a"}, "invalid REG_DWORD"},
        {"dword negative", {"/t", "REG_DWORD", "/d", "-1"}, "invalid REG_DWORD"},
        {"binary odd digits", {"/t", "REG_BINARY", "/d", "abc"}, "even number"},
        {"binary bad digit", {"/t", "REG_BINARY", "/d", "zz"}, "invalid hex digit"},
        {"unknown type", {"/t", "REG_LINK", "/d", "x"}, "invalid value type"},
        {"qword too large", {"/t", "REG_QWORD", "/d", "18446744073709551616"}, "out of range"},
        {"empty string inside a multi-string",
         {"/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"},
         "empty string"},
        {"multi-string ending in a separator",
         {"/t", "REG_MULTI_SZ", "/d", "a\\0"},
         "empty string"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"add", "HKCU\\Software\\Bad", "/v", "x"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        EXPECT_NE(fails(args).find(row.message), std::string::npos);
        fails({"query", "HKCU\\Software\\Bad"});
    }
    EXPECT_NE(fails({"add", "HKCU\\Software\\Bad", "/d", "x"}).find("need /v or /ve"),
              std::string::npos);
}

TEST_F(regtool, DeleteRemovesValuesOrTheWholeSubtree) {
    makeSampleKey();
    EXPECT_EQ(ok({"delete", "HKCU\\Software\\Test", "/v", "COUNT", "/f"}), kOk);
    EXPECT_EQ(ok({"delete", "HKCU\\Software\\Test", "/ve"}), kOk);
    EXPECT_EQ(ok({"query", "HKCU\\Software\\Test"}), "HKEY_CURRENT_USER\\Software\\Test\n"
                                                     "    Text    REG_SZ    hello world\n"
                                                     "    Path    REG_EXPAND_SZ    %HOME%\\x\n"
                                                     "    Blob    REG_BINARY    01AB00FF\n\n");
    EXPECT_EQ(ok({"delete", "HKCU\\Software\\Test", "/va", "/f"}), kOk);
    EXPECT_EQ(ok({"query", "HKCU\\Software\\Test", "/s"}),
              "HKEY_CURRENT_USER\\Software\\Test\n\n"
              "HKEY_CURRENT_USER\\Software\\Test\\Alpha\n\n"
              "HKEY_CURRENT_USER\\Software\\Test\\Alpha\\Deep\n"
              "    d    REG_DWORD    0xffffffff\n\n"
              "HKEY_CURRENT_USER\\Software\\Test\\Beta\n"
              "    b    REG_SZ    2\n\n");
    EXPECT_EQ(ok({"delete", "HKCU\\Software\\Test\\Alpha", "/F"}), kOk);
    fails({"query", "HKCU\\Software\\Test\\Alpha\\Deep"});
    EXPECT_EQ(ok({"delete", "HKEY_CURRENT_USER\\Software", "-f"}), kOk);
    fails({"query", "HKCU\\Software"});
}

// Values in an order that is not alphabetical, names and data that need escaping, every type.
void makeExportKey() {
    RegKey key;
    ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Software\\Export", key), ERROR_SUCCESS);
    ASSERT_EQ(key.setString("z \"quoted\" \\name", "C:\\dir\\\"x\"\\"), ERROR_SUCCESS);
    ASSERT_EQ(key.setString("", "Кириллица"), ERROR_SUCCESS);
    ASSERT_EQ(key.setValue("n", REG_DWORD, std::vector<uint8_t>{0x1f, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(key.setValue("b", REG_BINARY, std::vector<uint8_t>{1, 2, 0xab}), ERROR_SUCCESS);
    ASSERT_EQ(key.setValue("e", REG_EXPAND_SZ, bytes(std::string("%A%\0", 4))), ERROR_SUCCESS);
    ASSERT_EQ(key.setValue("empty", REG_BINARY, std::vector<uint8_t>{}), ERROR_SUCCESS);
    ASSERT_EQ(key.setValue("q", 11, std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(key.setValue("lines", REG_SZ, bytes(std::string("a\nb\0", 4))), ERROR_SUCCESS);
    RegKey sub;
    ASSERT_EQ(key.createSubKey("Sub\\Leaf", sub), ERROR_SUCCESS);
    ASSERT_EQ(sub.setString("a", "1"), ERROR_SUCCESS);
    ASSERT_EQ(key.createSubKey("Empty", sub), ERROR_SUCCESS);
}

TEST_F(regtool, ExportWritesTheTextFormat) {
    makeExportKey();
    const std::string file = tmpDir() + "/out.reg";
    EXPECT_EQ(ok({"export", "HKCU\\Software\\Export", file}), kOk);
    EXPECT_EQ(readFile(file), "Windows Registry Editor Version 5.00\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Export]\n"
                              "\"z \\\"quoted\\\" \\\\name\"=\"C:\\\\dir\\\\\\\"x\\\"\\\\\"\n"
                              "@=\"Кириллица\"\n"
                              "\"n\"=dword:0000001f\n"
                              "\"b\"=hex:01,02,ab\n"
                              "\"e\"=hex(2):25,00,41,00,25,00,00,00\n"
                              "\"empty\"=hex:\n"
                              "\"q\"=hex(b):01,00,00,00,00,00,00,00\n"
                              "\"lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Export\\Empty]\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Export\\Sub]\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Export\\Sub\\Leaf]\n"
                              "\"a\"=\"1\"\n"
                              "\n");
}

TEST_F(regtool, ExportThenImportIntoAnEmptyHiveReproducesTheTree) {
    makeExportKey();
    const std::string before = ok({"query", "HKCU\\Software\\Export", "/s"});
    const std::string file = tmpDir() + "/out.reg";
    ok({"export", "HKCU\\Software\\Export", file});

    env().set("XDG_CONFIG_HOME", root() + "/other-config");
    fails({"query", "HKCU\\Software\\Export"});
    EXPECT_EQ(ok({"import", file}), kOk);
    EXPECT_EQ(ok({"query", "HKCU\\Software\\Export", "/s"}), before);
    RegKey key;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Export", key), ERROR_SUCCESS);
    RegValue value;
    ASSERT_EQ(key.queryValue("z \"quoted\" \\name", value), ERROR_SUCCESS);
    EXPECT_EQ(value.data, bytes(std::string("C:\\dir\\\"x\"\\\0", 12)));
    ASSERT_EQ(key.queryValue("lines", value), ERROR_SUCCESS);
    EXPECT_EQ(value.data, bytes(std::string("a\nb\0", 4)));
}

TEST_F(regtool, ExportReplacesAFileOnlyWithY) {
    makeSampleKey();
    const std::string file = tmpDir() + "/out.reg";
    writeFile(file, "old");
    EXPECT_NE(fails({"export", "HKCU\\Software\\Test", file}).find("file exists"),
              std::string::npos);
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(ok({"export", "HKCU\\Software\\Test", file, "/Y"}), kOk);
    EXPECT_TRUE(readFile(file).starts_with("Windows Registry Editor Version 5.00\n"));
    // The temporary file went into place: nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmpDir()), fs::directory_iterator()), 1);

    fails({"export", "HKCU\\Software\\Test", tmpDir() + "/no/such/folder/out.reg"});
    fails({"export", "HKCU\\Software\\Nothing", tmpDir() + "/other.reg"});
    EXPECT_FALSE(testsupport::exists(tmpDir() + "/other.reg"));
}

TEST_F(regtool, ImportReadsTheFullFormat) {
    ok({"add", "HKCU\\Gone\\Child", "/v", "x", "/d", "1"});
    ok({"add", "HKCU\\Kept", "/v", "drop", "/d", "1"});
    ok({"add", "HKCU\\Kept", "/v", "stay", "/d", "1"});
    const std::string file = tmpDir() + "/in.reg";
    writeFile(file, "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                    "\r\n"
                    "; a comment\r\n"
                    "[-HKEY_CURRENT_USER\\Gone]\r\n"
                    "[-HKCU\\NeverWas]\r\n"
                    "\r\n"
                    "[hkcu\\Kept]\r\n"
                    "\"drop\"=-\r\n"
                    "\"nothing\"=-\r\n"
                    "\"long\"=hex:00,01,\\\r\n"
                    "  02,03,\\\r\n"
                    "  04\r\n"
                    "\"word\" = dword:FFFF\r\n"
                    "@=\"\"\r\n");
    EXPECT_EQ(ok({"import", file}), kOk);
    fails({"query", "HKCU\\Gone"});
    EXPECT_EQ(ok({"query", "HKCU\\Kept"}), "HKEY_CURRENT_USER\\Kept\n"
                                           "    stay    REG_SZ    1\n"
                                           "    long    REG_BINARY    0001020304\n"
                                           "    word    REG_DWORD    0xffff\n"
                                           "    (Default)    REG_SZ    \n\n");
}

TEST_F(regtool, MalformedImportChangesNothingAndNamesTheLine) {
    ok({"add", "HKCU\\Existing", "/v", "v", "/d", "old"});
    const std::string good = "Windows Registry Editor Version 5.00\n"
                             "\n"
                             "[-HKCU\\Existing]\n"
                             "[HKCU\\New]\n"
                             "\"a\"=\"1\"\n"
                             "\"b\"=hex:01,\\\n";
    struct Row {
        const char* name;
        std::string content;
        const char* line;
    };
    const Row rows[] = {
        {"bad dword", good + "  02\n\"c\"=dword:xyz\n\"d\"=\"2\"\n", "line 8:"},
        {"bad byte in a continued line", good + "  02,0g\n\"d\"=\"2\"\n", "line 7:"},
        {"unknown root", good + "  02\n[HKEY_CLASSES_ROOT\\x]\n", "line 8:"},
        {"missing quote", good + "  02\n\"c=\"2\"\n", "line 8:"},
        {"unknown escape", good + "  02\n\"c\"=\"a\\b\"\n", "line 8:"},
        {"text after a string", good + "  02\n\"c\"=\"a\" x\n", "line 8:"},
        {"garbage", good + "  02\nwhat is this\n", "line 8:"},
        {"hex list to the end", good + "  02,\\\n", "line 7:"},
        {"value after a deletion", "Windows Registry Editor Version 5.00\n[-HKCU\\x]\n@=\"1\"\n",
         "line 3:"},
        {"no header", "[HKCU\\New]\n", "line 1:"},
        {"empty file", "", "line 1:"},
    };
    const std::string file = tmpDir() + "/bad.reg";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(file, row.content);
        EXPECT_NE(fails({"import", file}).find(std::string("ERROR: ") + row.line),
                  std::string::npos);
        fails({"query", "HKCU\\New"});
        EXPECT_EQ(ok({"query", "HKCU\\Existing"}),
                  "HKEY_CURRENT_USER\\Existing\n    v    REG_SZ    old\n\n");
    }
}

TEST_F(regtool, UnreadableImportFileFails) {
    EXPECT_NE(fails({"import", tmpDir() + "/missing.reg"}).find("cannot read"), std::string::npos);
    EXPECT_NE(fails({"import", tmpDir()}).find("cannot read"), std::string::npos);

    const std::string file = tmpDir() + "/secret.reg";
    writeFile(file, "Windows Registry Editor Version 5.00\n\n[HKCU\\Secret]\n");
    ::chmod(file.c_str(), 0);
    // A folder of its own: the child may not reopen the capture files this process made.
    const std::string capture = captureDir_ + "/unprivileged";
    testsupport::makeDirs(capture);
    ::chmod(capture.c_str(), 0777);
    const int status = testsupport::runUnprivileged([&] {
        return runTool({"import", file}, capture).status;
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(readFile(capture + "/stderr").find("cannot read"), std::string::npos);
}

TEST_F(regtool, DeletingAKeyOrAllValuesAsksFirst) {
    const std::string key = "HKCU\\Software\\Test";
    const std::string keyQuestion =
        "Permanently delete the registry key HKEY_CURRENT_USER\\Software\\Test (Yes/No)? ";
    const std::string valuesQuestion =
        "Permanently delete all values under the registry key HKEY_CURRENT_USER\\Software\\Test "
        "(Yes/No)? ";
    struct Row {
        const char* label;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        bool keyGone, valuesGone;
    };
    const Row rows[] = {
        {"all values, no", {"delete", key, "/va"}, "n\n", 1, valuesQuestion + "n\n", false, false},
        {"all values, end of input",
         {"delete", key, "/va"},
         "",
         1,
         valuesQuestion + "\n",
         false,
         false},
        {"all values, an unclear answer and then the end",
         {"delete", key, "/va"},
         "perhaps\n",
         1,
         valuesQuestion + "perhaps\n" + valuesQuestion + "\n",
         false,
         false},
        {"all values, yes",
         {"delete", key, "/va"},
         " Yes \n",
         0,
         valuesQuestion + " Yes \n" + kOk,
         false,
         true},
        {"all values, /f", {"delete", key, "/va", "/f"}, "", 0, kOk, false, true},
        {"the key, NO", {"delete", key}, "NO\n", 1, keyQuestion + "NO\n", false, false},
        {"the key, y", {"delete", key}, "y\n", 0, keyQuestion + "y\n" + kOk, true, true},
        {"the key, /f", {"delete", key, "-F"}, "", 0, kOk, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        makeSampleKey();
        const Result result = run(row.args, row.input);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.err.starts_with("ERROR: "), row.status != 0) << result.err;
        RegKey opened;
        const RegStatus status = RegKey::open(RegRoot::CurrentUser, "Software\\Test", opened);
        EXPECT_EQ(status == ERROR_FILE_NOT_FOUND, row.keyGone);
        if (status != ERROR_SUCCESS)
            continue;
        uint32_t values = 0, subKeys = 0;
        ASSERT_EQ(opened.queryInfo(&subKeys, &values), ERROR_SUCCESS);
        EXPECT_EQ(values == 0, row.valuesGone);
        EXPECT_EQ(subKeys, 2u); // all values, never the subkeys
    }
    // One value is deleted without a question.
    makeSampleKey();
    EXPECT_EQ(ok({"delete", key, "/v", "Text"}), kOk);
}

TEST_F(regtool, AllValuesOfTheRunKeyAreDeletedOnlyWhenConfirmed) {
    const std::string run = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    writeFile(autostartDir() + "/agent.desktop",
              "[Desktop Entry]\nType=Application\nName=Agent\nExec=/usr/bin/agent\n");
    ok({"add", run, "/v", "ZIrudaBatch", "/d", "C:\\ziruda /e"});
    EXPECT_EQ(run_({"delete", run, "/va"}, "n\n"), 1);
    EXPECT_TRUE(testsupport::exists(autostartDir() + "/agent.desktop"));
    EXPECT_TRUE(testsupport::exists(autostartDir() + "/ZIrudaBatch.desktop"));
    EXPECT_EQ(run_({"delete", run, "/va"}, "y\n"), 0);
    EXPECT_TRUE(fs::is_empty(autostartDir()));
}

// UTF-16LE bytes of a text given in UTF-8, as comma-separated hex pairs.
std::string utf16Hex(const std::string& text) {
    std::string out;
    char buffer[8];
    for (const char16_t unit : QString::fromUtf8(text.data(), text.size()).toStdU16String()) {
        std::snprintf(buffer, sizeof buffer, "%s%02x,%02x", out.empty() ? "" : ",", unit & 0xFF,
                      unit >> 8);
        out += buffer;
    }
    return out;
}

// The bytes of a text, as comma-separated hex pairs.
std::string byteHex(const std::string& text) {
    std::string out;
    char buffer[8];
    for (const unsigned char c : text) {
        std::snprintf(buffer, sizeof buffer, "%s%02x", out.empty() ? "" : ",", c);
        out += buffer;
    }
    return out;
}

// A whole file in UTF-16LE with its byte-order mark.
std::string utf16File(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (const char16_t unit : QString::fromUtf8(text.data(), text.size()).toStdU16String()) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

TEST_F(regtool, MigrationFilesImportExportAndImportAgainUnchanged) {
    const std::string path = std::string("%USERPROFILE%\\Мусор") + '\0';
    const std::string list = std::string("*.bak\0*.tmp\0\0", 13);
    // A hex list continued over two lines, as the original editor wraps long ones.
    const auto wrapped = [](const std::string& hex) {
        const size_t middle = hex.find(',', hex.size() / 2);
        return hex.substr(0, middle + 1) + "\\\r\n  " + hex.substr(middle + 1);
    };
    const std::string body = "[HKEY_CURRENT_USER\\Software\\Migrated]\r\n"
                             "\"Text\"=\"Уборщик \\\"2000\\\"\"\r\n";
    const std::string rest = "\"Count\"=dword:0000002a\r\n"
                             "\"Blob\"=hex:de,ad,\\\r\n  be,ef\r\n"
                             "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                             "\"Link\"=hex(6):41,00,42,00\r\n\r\n";
    const std::string unicodeValues = "\"Path\"=hex(2):" + wrapped(utf16Hex(path)) + "\r\n" +
                                      "\"List\"=hex(7):" + wrapped(utf16Hex(list)) + "\r\n";
    const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
    struct Row {
        const char* label;
        std::string content;
    };
    const Row rows[] = {
        {"UTF-16LE with the version 5.00 header", utf16File(header + body + unicodeValues + rest)},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + header + body + unicodeValues + rest},
        {"REGEDIT4, single-byte strings", "REGEDIT4\r\n\r\n" + body +
                                              "\"Path\"=hex(2):" + wrapped(byteHex(path)) + "\r\n" +
                                              "\"List\"=hex(7):" + byteHex(list) + "\r\n" + rest},
    };
    const std::string expected = "HKEY_CURRENT_USER\\Software\\Migrated\n"
                                 "    Text    REG_SZ    Уборщик \"2000\"\n"
                                 "    Path    REG_EXPAND_SZ    %USERPROFILE%\\Мусор\n"
                                 "    List    REG_MULTI_SZ    *.bak\\0*.tmp\n"
                                 "    Count    REG_DWORD    0x2a\n"
                                 "    Blob    REG_BINARY    DEADBEEF\n"
                                 "    Big    REG_QWORD    0x1\n"
                                 "    Link    6    41004200\n\n";
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string home = root() + "/home" + std::to_string(round++);
        env().set("XDG_CONFIG_HOME", home + "/first");
        writeFile(tmpDir() + "/in.reg", row.content);
        EXPECT_EQ(ok({"import", tmpDir() + "/in.reg"}), kOk);
        EXPECT_EQ(ok({"query", "HKCU\\Software\\Migrated"}), expected);
        RegKey key;
        RegValue value;
        ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Migrated", key), ERROR_SUCCESS);
        ASSERT_EQ(key.queryValue("Path", value), ERROR_SUCCESS);
        EXPECT_EQ(std::string(value.data.begin(), value.data.end()), path);
        ASSERT_EQ(key.queryValue("List", value), ERROR_SUCCESS);
        EXPECT_EQ(std::string(value.data.begin(), value.data.end()), list);
        key.close();

        const std::string first = tmpDir() + "/first.reg";
        const std::string second = tmpDir() + "/second.reg";
        ok({"export", "HKCU\\Software\\Migrated", first, "/y"});
        EXPECT_TRUE(readFile(first).starts_with(header.substr(0, 36) + "\n")); // UTF-8, no mark
        env().set("XDG_CONFIG_HOME", home + "/second");
        EXPECT_EQ(ok({"import", first}), kOk);
        EXPECT_EQ(ok({"query", "HKCU\\Software\\Migrated"}), expected);
        ok({"export", "HKCU\\Software\\Migrated", second, "/y"});
        EXPECT_EQ(readFile(second), readFile(first));
    }
}

TEST_F(regtool, ExportRefusesNothingItStoredAndLosesNothing) {
    const auto raw = [](std::string_view text) { return bytes(text); };
    const std::vector<RegValue> values = {
        {"two\nlines and \"quotes\"", REG_SZ, raw(std::string("x\0", 2))},
        {"carriage\rreturn\\", REG_SZ, raw(std::string("y\0", 2))},
        {std::string("zero\0inside", 11), REG_SZ, raw(std::string("z\0", 2))},
        {"inner zero", REG_SZ, raw(std::string("a\0b\0", 4))},
        {"no terminator", REG_SZ, raw("abc")},
        {"empty data", REG_SZ, {}},
        {"line breaks", REG_SZ, raw(std::string("1\r\n2\0", 5))},
        {"invalid utf-8", REG_EXPAND_SZ, raw(std::string("\xff\xfe%X%\xc3\0", 7))},
        {"expandable, no terminator", REG_EXPAND_SZ, raw("%A%")},
        {"odd multi-string", REG_MULTI_SZ, raw(std::string("a\0\0b", 4))},
        {"short dword", REG_DWORD, {1, 2, 3}},
        {"long qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"odd type", 0x1234, {9, 8}},
        {"none", REG_NONE, {}},
        {"four-byte character", REG_SZ, raw(std::string("\xf0\x9f\x98\x80\0", 5))},
    };
    {
        RegKey key;
        ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Software\\Odd", key), ERROR_SUCCESS);
        for (const RegValue& value : values)
            ASSERT_EQ(key.setValue(value.name, value.type, value.data), ERROR_SUCCESS)
                << value.name;
    }
    const std::string file = tmpDir() + "/odd.reg";
    EXPECT_EQ(ok({"export", "HKCU\\Software\\Odd", file}), kOk);
    env().set("XDG_CONFIG_HOME", root() + "/other-config");
    EXPECT_EQ(ok({"import", file}), kOk);
    RegKey key;
    std::vector<RegValue> back;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Odd", key), ERROR_SUCCESS);
    ASSERT_EQ(key.values(back), ERROR_SUCCESS);
    ASSERT_EQ(back.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].name);
        EXPECT_EQ(back[i].name, values[i].name);
        EXPECT_EQ(back[i].type, values[i].type);
        EXPECT_EQ(back[i].data, values[i].data);
    }
}

TEST_F(regtool, ImportIsAllOrNothing) {
    const std::string run = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    ok({"add", "HKCU\\Existing", "/v", "v", "/d", "old"});
    ok({"add", "HKCU\\Kept", "/v", "a", "/d", "old"});
    ok({"add", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "/v", "ZIrudaBatch", "/d",
        "C:\\old\\ziruda /e"});
    const std::string entry = readFile(autostartDir() + "/ZIrudaBatch.desktop");
    const std::string start = "Windows Registry Editor Version 5.00\n\n"
                              "[HKCU\\Kept]\n\"a\"=\"new\"\n\"b\"=\"new\"\n"
                              "[-HKCU\\Existing]\n"
                              "[HKCU\\New]\n\"x\"=\"1\"\n"
                              "[" +
                              run +
                              "]\n\"ZIrudaBatch\"=\"C:\\\\new\\\\ziruda /t\"\n"
                              "\"Other\"=\"C:\\\\other\"\n";
    struct Row {
        const char* label;
        std::string content;
        const char* line;
    };
    const Row rows[] = {
        {"a key whose name is too long", start + "[HKCU\\" + std::string(256, 'k') + "]\n",
         "line 12:"},
        {"a value the logon-run key cannot hold", start + "\"Number\"=dword:00000001\n",
         "line 12:"},
        {"logon-run entries deleted before the failure come back",
         start + "\"ZIrudaBatch\"=-\n\"Other\"=-\n[-" + run + "\\Deeper]\n[HKCU\\" +
             std::string(300, 'x') + "]\n",
         "line 15:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        writeFile(tmpDir() + "/half.reg", row.content);
        EXPECT_NE(fails({"import", tmpDir() + "/half.reg"}).find(std::string("ERROR: ") + row.line),
                  std::string::npos);
        EXPECT_EQ(ok({"query", "HKCU\\Existing"}),
                  "HKEY_CURRENT_USER\\Existing\n    v    REG_SZ    old\n\n");
        EXPECT_EQ(ok({"query", "HKCU\\Kept"}),
                  "HKEY_CURRENT_USER\\Kept\n    a    REG_SZ    old\n\n");
        fails({"query", "HKCU\\New"});
        EXPECT_EQ(readFile(autostartDir() + "/ZIrudaBatch.desktop"), entry);
        EXPECT_FALSE(testsupport::exists(autostartDir() + "/Other.desktop"));
    }
    // Without the failing part the same file applies whole.
    writeFile(tmpDir() + "/whole.reg", start);
    EXPECT_EQ(ok({"import", tmpDir() + "/whole.reg"}), kOk);
    EXPECT_EQ(ok({"query", "HKCU\\Kept"}),
              "HKEY_CURRENT_USER\\Kept\n    a    REG_SZ    new\n    b    REG_SZ    new\n\n");
    fails({"query", "HKCU\\Existing"});
    EXPECT_TRUE(testsupport::exists(autostartDir() + "/Other.desktop"));
}

// A key name is one line of a .reg file: add and import refuse one with a line break and
// change nothing; a key stored with one before (straight through the store here) is left out
// of an export, which still writes every other key and then fails naming it.
TEST_F(regtool, KeyNamesWithALineBreakAreRefusedAndNeverStopAnExport) {
    ok({"add", "HKCU\\Existing", "/v", "v", "/d", "old"});
    const std::string existing = "HKEY_CURRENT_USER\\Existing\n    v    REG_SZ    old\n\n";
    const std::string file = tmpDir() + "/names.reg";
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string content; // for import
        const char* error;
    };
    const std::vector<Row> rows = {
        {"add, line feed",
         {"add", "HKCU\\Software\\a\nb", "/v", "x", "/d", "1"},
         "",
         "a key name cannot hold a line break: HKCU\\Software\\a\\nb"},
        {"add, carriage return",
         {"add", "HKCU\\Software\\a\rb"},
         "",
         "a key name cannot hold a line break: HKCU\\Software\\a\\rb"},
        {"add, at the end", {"add", "HKCU\\Software\\ab\n"}, "", "cannot hold a line break"},
        {"import, carriage return inside a section line",
         {"import", file},
         header + "[HKCU\\Software\\New]\n\"a\"=\"1\"\n[HKCU\\Software\\a\rb]\n\"x\"=\"1\"\n",
         "line 5: a key name cannot hold a line break: \"HKCU\\Software\\a\\rb\""},
        {"import, deleting such a key",
         {"import", file},
         header + "[HKCU\\Software\\New]\n[-HKCU\\Existing\rx]\n",
         "line 4: a key name cannot hold a line break"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.content.empty())
            writeFile(file, row.content);
        EXPECT_NE(fails(row.args).find(row.error), std::string::npos);
        EXPECT_EQ(run({"query", "HKCU\\Software"}).status, 1) << "something was applied";
        EXPECT_EQ(ok({"query", "HKCU\\Existing"}), existing);
    }

    {
        RegKey key;
        ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Software\\Before\nNow\\Below", key),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.setString("hidden", "1"), ERROR_SUCCESS);
        ASSERT_EQ(RegKey::create(RegRoot::CurrentUser, "Software\\Kept", key), ERROR_SUCCESS);
        ASSERT_EQ(key.setString("k", "2"), ERROR_SUCCESS);
    }
    const std::string backup = tmpDir() + "/backup.reg";
    const Result exported = run({"export", "HKCU", backup});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.out, "");
    EXPECT_EQ(exported.err, "ERROR: the file was written without 1 key (and what is below them) "
                            "whose names hold a line break: "
                            "HKEY_CURRENT_USER\\Software\\Before\\nNow\n");
    // Everything else is in the file and reads back.
    env().set("XDG_CONFIG_HOME", root() + "/other-config");
    EXPECT_EQ(ok({"import", backup}), kOk);
    EXPECT_EQ(ok({"query", "HKCU\\Existing"}), existing);
    EXPECT_EQ(ok({"query", "HKCU\\Software\\Kept"}),
              "HKEY_CURRENT_USER\\Software\\Kept\n    k    REG_SZ    2\n\n");
    EXPECT_EQ(testsupport::readFile(backup).find("hidden"), std::string::npos);
}

} // namespace
