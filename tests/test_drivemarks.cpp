// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Check marks bound to the folder their letter named when they were made: read under another
// map they are not honoured, and a batch run of the real program under another map cleans
// nothing of the other tree, says which letter and which folders on standard error and in the
// journal, and counts it in its exit status.

#include "core/drivemarks.h"
#include "tests/support/hermetic.h"

#include <filesystem>
#include <unistd.h>

namespace {

using marks::MarkState;
using testsupport::HermeticTest;
using testsupport::writeFile;
namespace fs = std::filesystem;

class DriveMarks : public HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        for (const char* name : {"a", "b", "c"})
            writeFile(folder(name) + "/junk.bak");
    }
    std::string folder(const std::string& name) const { return root() + "/" + name; }
    static platform::DriveMap map(const std::string& value) {
        auto parsed = platform::DriveMap::parse(value);
        EXPECT_TRUE(parsed) << value;
        return parsed.value_or(platform::DriveMap());
    }
    // The user checks `letters` in a window that runs under `value`.
    static void check(const std::string& value, const std::string& letters) {
        const platform::DriveMap drives = map(value);
        settings::SettingsBatch batch;
        for (const char letter : letters)
            marks::writeDriveMark(batch, *drives.drive(letter), true);
        settings::Settings store;
        store.commit(batch);
    }
    static std::vector<MarkState> states(const std::string& value) {
        settings::Settings store;
        std::vector<MarkState> out;
        for (const auto& mark : marks::readDriveMarks(store, map(value)))
            out.push_back(mark.state);
        return out;
    }
};

TEST_F(DriveMarks, AMarkIsHonouredOnlyForItsFolder) {
    check("C=" + folder("a") + ";D=" + folder("c"), "CD");
    EXPECT_EQ(states("C=" + folder("a") + ";D=" + folder("c")),
              (std::vector{MarkState::Honoured, MarkState::Honoured}));
    EXPECT_EQ(states("C=" + folder("b") + ";D=" + folder("c") + ";E=" + folder("a")),
              (std::vector{MarkState::FolderChanged, MarkState::Honoured, MarkState::Unchecked}));
    // The same folder reached another way is the same folder.
    fs::create_directory_symlink(folder("a"), root() + "/to-a");
    EXPECT_EQ(states("C=" + root() + "/to-a/"), std::vector{MarkState::Honoured});
}

TEST_F(DriveMarks, AMarkKeptWithoutAFolderGetsTheOneItsLetterNamesAtTheFirstStart) {
    {
        settings::Settings store;
        store.writeBool("", "C:", true);
        store.writeBool("", "D:", false);
    }
    EXPECT_EQ(states("C=" + folder("a") + ";D=" + folder("c")),
              (std::vector{MarkState::Honoured, MarkState::Unchecked}));
    settings::Settings store;
    EXPECT_EQ(store.readText("", "C:Folder"), folder("a"));
    EXPECT_EQ(store.readText("", "D:Folder"), "");
    EXPECT_EQ(states("C=" + folder("b")), std::vector{MarkState::FolderChanged});
}

TEST_F(DriveMarks, AMarkOnARootBehindAnotherUsersLinkIsNotHonoured) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root";
    const std::string link = root() + "/theirs";
    fs::create_directory_symlink(folder("a"), link);
    ASSERT_EQ(::lchown(link.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    check("C=" + folder("a"), "C");
    EXPECT_EQ(states("C=" + link), std::vector{MarkState::RootRefused});
}

#ifdef ZIRUDA_BINARY
TEST_F(DriveMarks, ABatchRunUnderAnotherMapCleansOnlyWhatWasChecked) {
    const bool root = ::geteuid() == 0;
    if (root) {
        const std::string link = this->root() + "/theirs";
        fs::create_directory_symlink(folder("b"), link);
        ASSERT_EQ(::lchown(link.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
    }
    struct Row {
        const char* name;
        std::string checkedUnder, letters, runUnder;
        int status;
        std::vector<std::string> cleaned; // folders whose junk is gone
        std::string said;                 // in the line on standard error and the journal
    };
    const std::string a = folder("a"), b = folder("b"), c = folder("c");
    std::vector<Row> rows = {
        {"the only checked letter names another folder",
         "C=" + a,
         "C",
         "C=" + b,
         2,
         {},
         a + " -> " + b},
        {"another checked letter is still cleaned",
         "C=" + a + ";D=" + c,
         "CD",
         "C=" + b + ";D=" + c + ";E=" + a,
         1,
         {c},
         a + " -> " + b},
    };
    if (root)
        rows.push_back({"the root is behind another user's link",
                        "C=" + b,
                        "C",
                        "C=" + this->root() + "/theirs",
                        2,
                        {},
                        b + " -> " + this->root() + "/theirs"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(configDir() + "/ziruda");
        fs::remove_all(stateDir() + "/ziruda");
        for (const char* name : {"a", "b", "c"})
            writeFile(folder(name) + "/junk.bak");
        check(row.checkedUnder, row.letters);
        env().set("ZIRUDA_DRIVES", row.runUnder);
        const auto run = testsupport::runProcess({ZIRUDA_BINARY, "-E"}, this->root());
        EXPECT_EQ(run.status, row.status) << run.err;
        for (const std::string& name : {a, b, c}) {
            const bool cleaned =
                std::find(row.cleaned.begin(), row.cleaned.end(), name) != row.cleaned.end();
            EXPECT_EQ(testsupport::exists(name + "/junk.bak"), !cleaned) << name;
        }
        EXPECT_NE(run.err.find("ziruda: Диск C:"), std::string::npos) << run.err;
        const size_t arrow = row.said.find(" -> ");
        for (const std::string& named : {row.said.substr(0, arrow), row.said.substr(arrow + 4)})
            EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
        const std::string journal = testsupport::readFile(stateDir() + "/ziruda/journal.tsv");
        EXPECT_NE(journal.find("\tclean-batch\tchanged\t0\tC:\\\t" + row.said), std::string::npos)
            << journal;
    }
}

// "--drives" answers without a display: the map, the marks and why a checked letter is skipped;
// a ZIRUDA_DRIVES naming a missing folder or an unknown type is reported on standard error.
TEST_F(DriveMarks, DrivesPrintsTheMapInEffect) {
    check("C=" + folder("a") + ";D=" + folder("c"), "CD");
    {
        settings::Settings store;
        store.writeBool("", "E:", true); // kept without a folder: not recorded by --drives
    }
    env().set("ZIRUDA_DRIVES", "C=" + folder("b") + ";D=" + folder("c") + ";E=" + folder("a") +
                                   ":cdrom;F=" + root() + "/none;G=" + folder("a") + ":bogus");
    env().unset("DISPLAY");
    env().unset("WAYLAND_DISPLAY");
    env().unset("QT_QPA_PLATFORM");
    const auto run = testsupport::runProcess({ZIRUDA_BINARY, "--drives"}, root());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "C:\t" + folder("b") + "\tfixed\tchecked\tskipped: C: was checked for " +
                  folder("a") + " but now names " + folder("b") +
                  "; not cleaned until it is checked again\n" + "D:\t" + folder("c") +
                  "\tfixed\tchecked\n" + "E:\t" + folder("a") +
                  "\tcdrom\tchecked\tskipped: a CD-ROM drive is never listed, so never cleaned\n" +
                  "F:\t" + root() + "/none\tfixed\tnot checked\n" + "G:\t" + folder("a") +
                  ":bogus\tfixed\tnot checked\n");
    EXPECT_EQ(run.err, "ZIRUDA_DRIVES: F: папки " + root() + "/none нет\n" +
                           "ZIRUDA_DRIVES: G: неизвестный тип \"bogus\" (fixed, removable, remote, "
                           "cdrom, ramdisk), и папки " +
                           folder("a") + ":bogus нет\n");
    settings::Settings store;
    EXPECT_EQ(store.readText("", "E:Folder"), "");
}

// A map that confines the cleaner to one folder keeps the purge: the temporary folder and the
// program both lie outside every drive.
TEST_F(DriveMarks, APurgeUnderAConfinedMapEmptiesTheTemporaryFolder) {
    writeFile(tmpDir() + "/job/x.dat");
    writeFile(tmpDir() + "/y.log");
    env().set("ZIRUDA_DRIVES", "C=" + folder("a"));
    const auto run = testsupport::runProcess({ZIRUDA_BINARY, "-T"}, root());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_directory(tmpDir()));
    EXPECT_TRUE(fs::is_empty(tmpDir()));
    EXPECT_TRUE(testsupport::exists(folder("a") + "/junk.bak"));
    const std::string journal = testsupport::readFile(stateDir() + "/ziruda/journal.tsv");
    const std::string file = tmpDir() + "/job/x.dat";
    EXPECT_NE(journal.find("\tpurge-batch\tdeleted\t1\t" + file + "\t" + file), std::string::npos)
        << journal;
}
#endif

} // namespace
