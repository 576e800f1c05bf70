// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT

// The installation as a desktop sees it: the build installed into a private prefix, each file
// where it belongs, and the desktop entry, the metainfo and the manual pages passing their own
// validators. A validator that is not installed skips its test with a message.

#include "tests/support/hermetic.h"
#include "ziruda/version.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::readFile;

const char* const AppStreamId = ZIRUDA_APPSTREAM_ID;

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
             std::string(ZIRUDA_LIBDIR) + "/ziruda/ziruda-window.so",
             std::string("share/applications/") + AppStreamId + ".desktop",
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
    const std::string entryPath =
        file(std::string("share/applications/") + AppStreamId + ".desktop");
    const std::string entry = readFile(entryPath);
    EXPECT_NE(entry.find("\nExec=\"" + file("bin/ziruda") + "\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nStartupWMClass=ziruda\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=ziruda\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nTryExec=" + file("bin/ziruda") + "\n"), std::string::npos) << entry;
    // English for every locale without a translation, Russian for Russian ones.
    EXPECT_NE(entry.find("\nComment=Junk-file cleaner for the disks\n"), std::string::npos);
    EXPECT_NE(entry.find("\nComment[ru]=Уборщик мусора с дисков\n"), std::string::npos);
    if (missing("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
    const ProcessResult checked = run({"desktop-file-validate", entryPath});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out + checked.err, "");
}

TEST_F(install, MetainfoPassesTheAppStreamValidator) {
    const std::string path = file(std::string("share/metainfo/") + AppStreamId + ".metainfo.xml");
    const std::string metainfo = readFile(path);
    EXPECT_NE(metainfo.find("<id>" + std::string(AppStreamId) + "</id>"), std::string::npos);
    // The desktop entry installed under the same id.
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + std::string(AppStreamId) +
                            ".desktop</launchable>"),
              std::string::npos);
    EXPECT_TRUE(
        fs::is_regular_file(file(std::string("share/applications/") + AppStreamId + ".desktop")));
    // Every release says what it brought.
    const std::regex release(R"re(<release [^>]*?version="([^"]+)"[^>/]*(/?)>)re");
    int releases = 0;
    for (std::sregex_iterator it(metainfo.begin(), metainfo.end(), release), end; it != end;
         ++it, ++releases)
        EXPECT_EQ((*it)[2], "") << "release " << (*it)[1] << " has no notes";
    EXPECT_GE(releases, 1);
    EXPECT_NE(metainfo.find("<release version=\"" ZIRUDA_VERSION "\""), std::string::npos)
        << "no notes for this version";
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

// The installed program finds its window module at its installed place, which nothing beside
// the program names: a batch run on a display that refuses goes on in the module, which says
// so, and ends as a first run does, with no drive checked (2).
TEST_F(install, TheProgramLoadsItsWindowModuleFromItsInstalledPlace) {
    const std::string home = root_ + "/home";
    fs::create_directories(home + "/drive");
    fs::create_directories(home + "/tmp");
    const ProcessResult ran =
        run({"env", "-i", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
             "XDG_STATE_HOME=" + home + "/state", "TMPDIR=" + home + "/tmp",
             "ZIRUDA_DRIVES=C=" + home + "/drive", "DISPLAY=:4999", file("bin/ziruda"), "-E"});
    EXPECT_EQ(ran.err.find("window module"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("ziruda: the display cannot be opened; the batch run goes on without "
                           "windows\n"),
              std::string::npos)
        << ran.err;
    EXPECT_NE(ran.err.find("ziruda: И что же я должен проверять?\n"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.status, 2) << ran.err;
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
