// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT

// The installation as a desktop sees it: the build installed into a private prefix, each file
// where it belongs, and the desktop entry, the metainfo and the manual pages passing their own
// validators. A validator that is not installed skips its test with a message.

#include "tests/support/hermetic.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::readFile;

const char* const AppStreamId = "org.example.ziruda";

class install : public ::testing::Test {
protected:
    // One installation for all the tests of this file.
    static void SetUpTestSuite() {
        std::string base = fs::temp_directory_path().string() + "/ziruda-install-XXXXXX";
        ASSERT_NE(::mkdtemp(base.data()), nullptr);
        root_ = base;
        fs::create_directories(root_ + "/capture");
        installed_ = run({ZIRUDA_CMAKE, "--install", ZIRUDA_BUILD_DIR, "--prefix", prefix()});
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void SetUp() override { ASSERT_EQ(installed_.status, 0) << installed_.out << installed_.err; }

    static std::string prefix() { return root_ + "/usr"; }
    static std::string file(const std::string& relative) { return prefix() + "/" + relative; }
    static ProcessResult run(const std::vector<std::string>& argv) {
        return testsupport::runProcess(argv, root_ + "/capture");
    }
    static bool missing(const std::string& tool) { return testsupport::findProgram(tool).empty(); }

    static inline std::string root_;
    static inline ProcessResult installed_;
};

TEST_F(install, EveryFileInItsPlace) {
    for (const std::string& relative : std::vector<std::string>{
             "bin/ziruda",
             "bin/ziruda-reg",
             "share/applications/ziruda.desktop",
             "share/icons/hicolor/scalable/apps/ziruda.svg",
             std::string("share/metainfo/") + AppStreamId + ".metainfo.xml",
             "share/man/man1/ziruda.1.gz",
             "share/man/man1/ziruda-reg.1.gz",
             "share/doc/ziruda/copyright",
             "share/doc/ziruda/changelog.gz",
         }) {
        SCOPED_TRACE(relative);
        EXPECT_TRUE(fs::is_regular_file(file(relative)));
    }
    EXPECT_NE(readFile(file("share/doc/ziruda/copyright")).find("MIT License"), std::string::npos);
}

TEST_F(install, DesktopEntryStartsTheInstalledProgramAndNamesItsWindowClass) {
    const std::string entry = readFile(file("share/applications/ziruda.desktop"));
    EXPECT_NE(entry.find("\nExec=\"" + file("bin/ziruda") + "\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nStartupWMClass=ziruda\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=ziruda\n"), std::string::npos) << entry;
    if (missing("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    const ProcessResult checked =
        run({"desktop-file-validate", file("share/applications/ziruda.desktop")});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out + checked.err, "");
}

TEST_F(install, MetainfoPassesTheAppStreamValidator) {
    const std::string path = file(std::string("share/metainfo/") + AppStreamId + ".metainfo.xml");
    const std::string metainfo = readFile(path);
    EXPECT_NE(metainfo.find("<id>" + std::string(AppStreamId) + "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">ziruda.desktop</launchable>"),
              std::string::npos);
    // The screenshots are the ones the README shows.
    const std::string readme = readFile(ZIRUDA_SOURCE_DIR "/README.md");
    const std::regex image(R"(<image>[^<]*/(docs/[^<]+)</image>)");
    int screenshots = 0;
    for (std::sregex_iterator it(metainfo.begin(), metainfo.end(), image), end; it != end; ++it) {
        const std::string shown = (*it)[1];
        SCOPED_TRACE(shown);
        EXPECT_TRUE(fs::is_regular_file(std::string(ZIRUDA_SOURCE_DIR) + "/" + shown));
        EXPECT_NE(readme.find("(" + shown + ")"), std::string::npos);
        ++screenshots;
    }
    EXPECT_GE(screenshots, 1);
    if (missing("appstreamcli"))
        GTEST_SKIP() << "appstreamcli is not installed (package appstream)";
    const ProcessResult checked = run({"appstreamcli", "validate", "--no-net", "--pedantic", path});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

TEST_F(install, ManualPagesFormatWithoutWarnings) {
    if (missing("man"))
        GTEST_SKIP() << "man is not installed (package man-db)";
    for (const char* page : {"ziruda.1.gz", "ziruda-reg.1.gz"}) {
        SCOPED_TRACE(page);
        const ProcessResult formatted = run({"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8",
                                             "-Z", file(std::string("share/man/man1/") + page)});
        EXPECT_EQ(formatted.status, 0) << formatted.err;
        EXPECT_EQ(formatted.err, "");
        EXPECT_GT(formatted.out.size(), 1000u);
    }
}

} // namespace
