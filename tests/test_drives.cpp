// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Drive map: the ZIRUDA_DRIVES syntax, the default map built from the mount table with letters
// that stay put from run to run, path translation both ways, and the temporary and current
// folder queries.

#include "platform/casefold.h"
#include "platform/drives.h"
#include "platform/fileops.h"
#include "platform/fsutil.h"
#include "platform/registry.h"
#include "platform/tempfolder.h"
#include "tests/support/hermetic.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace platform;
using testsupport::HermeticTest;
using testsupport::makeDirs;
using testsupport::writeFile;
namespace fs = std::filesystem;

using DriveList = std::vector<std::tuple<char, std::string, DriveType>>;

DriveList listOf(const DriveMap& map) {
    DriveList out;
    for (const auto& d : map.drives())
        out.emplace_back(d.letter, d.root, d.type);
    return out;
}

// ---- ZIRUDA_DRIVES ----

struct ParseRow {
    const char* name;
    std::string value;
    std::optional<DriveList> expected; // nullopt: malformed
};

void PrintTo(const ParseRow& row, std::ostream* out) {
    *out << row.name;
}

class DriveValueTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(DriveValueTest, Parses) {
    const ParseRow& row = GetParam();
    std::string error;
    const auto map = DriveMap::parse(row.value, &error);
    if (!row.expected) {
        EXPECT_FALSE(map);
        EXPECT_FALSE(error.empty());
        return;
    }
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(listOf(*map), *row.expected);
}

// The roots do not exist, so they stay as written (normalised); existing roots are tested
// below with a link.
INSTANTIATE_TEST_SUITE_P(
    drives, DriveValueTest,
    ::testing::Values(
        ParseRow{"OneDrive", "C=/no-such/data", DriveList{{'C', "/no-such/data", DRIVE_FIXED}}},
        ParseRow{"LowerCaseLetterAndType", "d=/no-such/disk:cdrom",
                 DriveList{{'D', "/no-such/disk", DRIVE_CDROM}}},
        ParseRow{"EveryTypeSortedByLetter",
                 "H=/no-such/h:CDROM;C=/no-such/c:fixed;E=/no-such/e:removable;"
                 "F=/no-such/f:remote;G=/no-such/g:ramdisk",
                 DriveList{{'C', "/no-such/c", DRIVE_FIXED},
                           {'E', "/no-such/e", DRIVE_REMOVABLE},
                           {'F', "/no-such/f", DRIVE_REMOTE},
                           {'G', "/no-such/g", DRIVE_RAMDISK},
                           {'H', "/no-such/h", DRIVE_CDROM}}},
        ParseRow{"ColonInsideFolderName", "C=/no-such/a:b",
                 DriveList{{'C', "/no-such/a:b", DRIVE_FIXED}}},
        ParseRow{"TypeSplitAtLastColonOnly", "C=/no-such/a:b:remote",
                 DriveList{{'C', "/no-such/a:b", DRIVE_REMOTE}}},
        ParseRow{"DotsAndTrailingSlashNormalised", "C=/no-such/./x/../y//",
                 DriveList{{'C', "/no-such/y", DRIVE_FIXED}}},
        ParseRow{"EmptyItemsIgnored", "C=/no-such/a;;D=/no-such/b;",
                 DriveList{{'C', "/no-such/a", DRIVE_FIXED}, {'D', "/no-such/b", DRIVE_FIXED}}},
        ParseRow{"Empty", "", std::nullopt}, ParseRow{"OnlySeparators", ";;", std::nullopt},
        ParseRow{"RelativeRoot", "C=srv", std::nullopt},
        ParseRow{"RelativeRootWithType", "C=srv:cdrom", std::nullopt},
        ParseRow{"ColonInsteadOfEquals", "C:/srv", std::nullopt},
        ParseRow{"DigitForLetter", "1=/srv", std::nullopt},
        ParseRow{"TwoLetters", "CD=/srv", std::nullopt},
        ParseRow{"MissingRoot", "C=", std::nullopt},
        ParseRow{"TypeWithoutRoot", "C=:cdrom", std::nullopt},
        ParseRow{"LetterTwiceInAnyCase", "C=/a;c=/b", std::nullopt},
        ParseRow{"OneBadItemSpoilsAll", "C=/a;D=b", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class drives : public HermeticTest {};

TEST_F(drives, ExistingRootsAreCanonical) {
    fs::create_directory_symlink(driveDir(), root() + "/link");
    const auto map = DriveMap::parse("C=" + root() + "/link/;D=" + root() + "/./drive/../tmp");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->drive('c')->root, driveDir());
    EXPECT_EQ(map->drive('D')->root, tmpDir());
}

// A root reached through a link is taken only when root or this user owns that link; through
// anyone else's, the drive stays in the map but is never opened.
TEST_F(drives, RootsThroughAnotherUsersLinkAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root";
    makeDirs(driveDir() + "/sub");
    const auto link = [&](const std::string& name, uid_t owner) {
        fs::create_directory_symlink(driveDir(), root() + "/" + name);
        ASSERT_EQ(::lchown((root() + "/" + name).c_str(), owner, owner), 0);
    };
    link("mine", 0);
    link("theirs", testsupport::kNobody);
    const std::vector<std::tuple<const char*, std::string, bool>> rows{
        {"own link as the root", "/mine", false},
        {"own link in the middle", "/mine/sub", false},
        {"another user's link as the root", "/theirs", true},
        {"another user's link in the middle", "/theirs/sub", true},
    };
    for (const auto& [name, path, refused] : rows) {
        SCOPED_TRACE(name);
        const auto map = DriveMap::parse("C=" + root() + path);
        ASSERT_TRUE(map);
        const Drive& drive = *map->drive('C');
        EXPECT_EQ(drive.refused, refused);
        EXPECT_EQ(drive.idKnown, !refused);
        EXPECT_EQ(static_cast<bool>(fsutil::openDriveRoot(drive)), !refused);
        if (!refused) {
            EXPECT_TRUE(drive.root.starts_with(driveDir())) << drive.root;
        }
    }
}

TEST_F(drives, LoadTakesTheEnvironmentAndRefusesAMalformedValue) {
    EXPECT_EQ(listOf(DriveMap::load()), (DriveList{{'C', driveDir(), DRIVE_FIXED}}));
    env().set("ZIRUDA_DRIVES", "C=relative");
    EXPECT_TRUE(DriveMap::load().drives().empty());
}

TEST_F(drives, LoadWithoutTheEnvironmentMapsTheWholeTreeAsC) {
    env().unset("ZIRUDA_DRIVES");
    const DriveMap map = DriveMap::load();
    ASSERT_NE(map.drive('C'), nullptr);
    EXPECT_EQ(map.drive('C')->root, "/");
    EXPECT_EQ(map.drives().front().letter, 'C');
}

TEST_F(drives, LogicalDrivesAndDriveTypes) {
    const auto map = DriveMap::parse("C=/no-such/a;d=/no-such/b:cdrom;Z=/no-such/c:remote");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->logicalDrives(), (1u << 2) | (1u << 3) | (1u << 25));
    const std::vector<std::pair<std::string, DriveType>> rows{
        {"C:\\", DRIVE_FIXED},        {"c:\\", DRIVE_FIXED},         {"C:", DRIVE_FIXED},
        {"D:/", DRIVE_CDROM},         {"z:", DRIVE_REMOTE},          {"E:\\", DRIVE_NO_ROOT_DIR},
        {"C:\\x", DRIVE_NO_ROOT_DIR}, {"C", DRIVE_NO_ROOT_DIR},      {"", DRIVE_NO_ROOT_DIR},
        {"1:\\", DRIVE_NO_ROOT_DIR},  {"C:\\\\", DRIVE_NO_ROOT_DIR},
    };
    for (const auto& [text, type] : rows)
        EXPECT_EQ(map->driveType(text), type) << text;
}

// ---- path translation ----

TEST_F(drives, WindowsToPosix) {
    DriveMap map;
    map.add('C', driveDir());
    const std::string r = driveDir();
    const std::vector<std::tuple<const char*, std::string, std::optional<std::string>>> rows{
        {"root with backslash", "C:\\", r},
        {"root without separator", "C:", r},
        {"lower-case letter", "c:\\a\\b", r + "/a/b"},
        {"forward slashes", "C:/a/b", r + "/a/b"},
        {"repeated and trailing separators", "C:\\\\a\\\\\\b\\", r + "/a/b"},
        {"dot-dot clamped at the root", "C:\\..\\..\\a", r + "/a"},
        {"dots inside", "C:\\a\\.\\b\\..\\c", r + "/a/c"},
        {"name with spaces and Cyrillic", "C:\\Мои файлы\\a b", r + "/Мои файлы/a b"},
        {"unmapped letter", "Q:\\a", std::nullopt},
        {"no drive", "\\a\\b", std::nullopt},
        {"relative", "a\\b", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& [name, windows, posix] : rows)
        EXPECT_EQ(map.toPosix(windows), posix) << name;

    DriveMap whole;
    whole.add('C', "/");
    EXPECT_EQ(whole.toPosix("C:\\"), "/");
    EXPECT_EQ(whole.toPosix("C:\\..\\usr\\bin"), "/usr/bin");
}

TEST_F(drives, PosixToWindows) {
    makeDirs(driveDir() + "/d");
    DriveMap map;
    map.add('C', driveDir());
    map.add('D', driveDir() + "/d"); // nested: the longest root wins
    const std::string r = driveDir();
    const std::vector<std::tuple<const char*, std::string, std::optional<std::string>>> rows{
        {"drive root", r, "C:\\"},
        {"drive root with slash", r + "/", "C:\\"},
        {"nested path", r + "/a/b", "C:\\a\\b"},
        {"trailing slash dropped", r + "/a/", "C:\\a"},
        {"lexically normalised", r + "//a/./b/../c", "C:\\a\\c"},
        {"dot-dot out of a drive", r + "/d/../x", "C:\\x"},
        {"nested drive root", r + "/d", "D:\\"},
        {"inside nested drive", r + "/d/x", "D:\\x"},
        {"prefix that is no folder boundary", r + "/dx", "C:\\dx"},
        {"uncovered", root() + "/elsewhere", std::nullopt},
        {"relative", "a/b", std::nullopt},
        {"name holding a backslash", r + "/a\\b", std::nullopt},
    };
    for (const auto& [name, posix, windows] : rows)
        EXPECT_EQ(map.toWindows(posix), windows) << name;

    DriveMap whole;
    whole.add('C', "/");
    EXPECT_EQ(whole.toWindows("/"), "C:\\");
    EXPECT_EQ(whole.toWindows("/usr/bin"), "C:\\usr\\bin");
}

// ---- the default map ----

class drives_mounttable : public HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        for (const char* dir : {"disk", "cd", "share", "ram", "again", "rootbind", "with space",
                                "snap", "new", "pool", "host"})
            makeDirs(mounts() + "/" + dir);
        writeFile(mounts() + "/file");
    }
    std::string mounts() const { return root() + "/m"; }

    // Device numbers 4000:n exist nowhere, so no removable flag is read for them.
    std::string line(int id, const char* device, const char* mountRoot, const std::string& dir,
                     const char* type, const char* source) const {
        return std::to_string(id) + " 1 " + device + " " + mountRoot + " " + dir +
               " rw,relatime shared:1 - " + type + " " + source + " rw\n";
    }
    std::string disk() const {
        return line(50, "4000:1", "/", mounts() + "/disk", "ext4", "/dev/sdx1");
    }
    std::string cd() const {
        return line(51, "4000:2", "/", mounts() + "/cd", "iso9660", "/dev/sr9");
    }
    std::string share() const {
        return line(52, "0:60", "/", mounts() + "/share", "nfs4", "srv:/export");
    }
    std::string spaced() const {
        return line(57, "4000:3", "/", mounts() + "/with\\040space", "xfs", "/dev/sdz");
    }
    std::string ignored() const {
        return line(22, "0:21", "/", "/proc", "proc", "proc") +
               line(53, "0:61", "/", mounts() + "/ram", "tmpfs", "tmpfs") +
               line(54, "4000:1", "/sub", mounts() + "/again", "ext4", "/dev/sdx1") +
               line(55, "254:0", "/var", mounts() + "/rootbind", "ext4", "/dev/vda") +
               line(56, "4000:4", "/hosts", mounts() + "/file", "ext4", "/dev/sdy") +
               line(58, "7:3", "/", mounts() + "/snap", "squashfs", "/dev/loop3") +
               line(59, "0:70", "/", mounts() + "/cgroup", "cgroup2", "cgroup2");
    }
    std::string rootLine() const { return line(28, "254:0", "/", "/", "ext4", "/dev/vda"); }
};

TEST_F(drives_mounttable, LettersRealFileSystemsFromDAndKeepsThemAcrossRuns) {
    const DriveList expected{{'C', "/", DRIVE_FIXED},
                             {'D', mounts() + "/disk", DRIVE_FIXED},
                             {'E', mounts() + "/cd", DRIVE_CDROM},
                             {'F', mounts() + "/share", DRIVE_REMOTE},
                             {'G', mounts() + "/with space", DRIVE_FIXED}};
    EXPECT_EQ(listOf(DriveMap::fromMountTable(rootLine() + disk() + ignored() + cd() + share() +
                                              spaced())),
              expected);
    // Next run the kernel lists them in another order: the letters stay.
    EXPECT_EQ(listOf(DriveMap::fromMountTable(spaced() + share() + rootLine() + cd() + disk())),
              expected);

    RegKey key;
    ASSERT_EQ(RegKey::open(RegRoot::CurrentUser, "Software\\Ziruda Platform\\Drives", key),
              ERROR_SUCCESS);
    RegValue value;
    ASSERT_EQ(key.queryValue("D", value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_SZ);
    EXPECT_EQ(std::string(value.data.begin(), value.data.end()),
              mounts() + "/disk" + std::string(1, '\0'));

    // The disk is unplugged and another one appears: D: stays reserved for the absent disk.
    const std::string other = line(60, "4000:5", "/", mounts() + "/new", "ext4", "/dev/sdw1");
    EXPECT_EQ(listOf(DriveMap::fromMountTable(rootLine() + other + cd() + share() + spaced())),
              (DriveList{{'C', "/", DRIVE_FIXED},
                         {'E', mounts() + "/cd", DRIVE_CDROM},
                         {'F', mounts() + "/share", DRIVE_REMOTE},
                         {'G', mounts() + "/with space", DRIVE_FIXED},
                         {'H', mounts() + "/new", DRIVE_FIXED}}));
}

TEST_F(drives_mounttable, WithoutAHiveLettersFollowTheTable) {
    // A config home that is a file: no hive can be opened there.
    writeFile(root() + "/not-a-folder");
    env().set("XDG_CONFIG_HOME", root() + "/not-a-folder");
    const std::string pool = line(61, "0:80", "/", mounts() + "/pool", "zfs", "tank/data");
    // A virtual machine's host share over 9p counts as remote, as libmount classes it.
    const std::string host = line(62, "0:81", "/", mounts() + "/host", "9p", "shared");
    EXPECT_EQ(listOf(DriveMap::fromMountTable(spaced() + share() + rootLine() + pool + host)),
              (DriveList{{'C', "/", DRIVE_FIXED},
                         {'D', mounts() + "/with space", DRIVE_FIXED},
                         {'E', mounts() + "/share", DRIVE_REMOTE},
                         {'F', mounts() + "/pool", DRIVE_FIXED},
                         {'G', mounts() + "/host", DRIVE_REMOTE}}));
}

// ---- temporary and current folder ----

class drives_folderquery : public HermeticTest {
protected:
    // Covers the fixture (C:) and the system's /tmp (D:).
    DriveMap coveringMap() const {
        DriveMap map;
        map.add('C', root());
        map.add('D', "/tmp");
        return map;
    }
    // A folder below the fixture whose Windows form "C:\…" has exactly `chars` code points
    // (plus `extra`), made of Cyrillic names so that bytes and characters differ.
    std::string deepFolder(size_t chars) const {
        const std::string hundred = [] {
            std::string s;
            for (int i = 0; i < 100; ++i)
                s += "д";
            return s;
        }();
        // "C:\" + 100 + "\" + 100 + "\" + tail
        const size_t tail = chars - 205;
        std::string path = root() + "/" + hundred + "/" + hundred + "/" + std::string(tail, 'x');
        makeDirs(path);
        return path;
    }
};

class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : saved_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~ScopedCwd() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

TEST_F(drives_folderquery, TempPathTakesAnAbsoluteExistingTmpdirElseTmp) {
    const DriveMap map = coveringMap();
    writeFile(root() + "/a-file");
    fs::create_directory_symlink(tmpDir(), root() + "/tmp-link");
    const std::vector<std::tuple<const char*, std::optional<std::string>, std::string>> rows{
        {"absolute folder", tmpDir(), "C:\\tmp\\"},
        {"link as the folder's own name is refused", root() + "/tmp-link", ""},
        {"link of this user's in the middle is followed", root() + "/tmp-link/../tmp", "C:\\tmp\\"},
        {"trailing slash", tmpDir() + "/", "C:\\tmp\\"},
        {"unset", std::nullopt, "D:\\"},
        {"empty", "", "D:\\"},
        {"relative", "tmp", "D:\\"},
        {"missing folder", root() + "/none", "D:\\"},
        {"a file", root() + "/a-file", "D:\\"},
    };
    for (const auto& [name, tmpdir, expected] : rows) {
        if (tmpdir)
            env().set("TMPDIR", *tmpdir);
        else
            env().unset("TMPDIR");
        EXPECT_EQ(tempPath(map), expected) << name;
    }
}

TEST_F(drives_folderquery, TmpdirThroughAnotherUsersLinkNamesNoTemporaryFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root";
    const DriveMap map = coveringMap();
    makeDirs(root() + "/real/tmp");
    for (const auto& [name, owner] : {std::pair{"mine", 0u}, {"theirs", testsupport::kNobody}}) {
        fs::create_directory_symlink(root() + "/real", root() + "/" + name);
        ASSERT_EQ(::lchown((root() + "/" + name).c_str(), owner, owner), 0);
    }
    env().set("TMPDIR", root() + "/mine/tmp");
    EXPECT_EQ(tempPath(map), "C:\\real\\tmp\\");
    env().set("TMPDIR", root() + "/theirs/tmp");
    EXPECT_EQ(tempPath(map), "");
    EXPECT_FALSE(openTempFolder());
}

TEST_F(drives_folderquery, TempPathIsPosixWhenUncoveredAndEmptyWhenTooLong) {
    // C: is the drive folder, TMPDIR lies beside it: the folder as the user knows it.
    EXPECT_EQ(tempPath(DriveMap::load()), tmpDir() + "/");

    const DriveMap map = coveringMap();
    // "C:\" + … + "\" with the trailing backslash: 254 characters fit, 255 do not.
    env().set("TMPDIR", deepFolder(253));
    EXPECT_EQ(codePointCount(tempPath(map)), 254u);
    env().set("TMPDIR", deepFolder(254));
    EXPECT_EQ(tempPath(map), "");
}

TEST_F(drives_folderquery, CurrentDirectory) {
    const DriveMap map = DriveMap::load(); // C: is the drive folder
    makeDirs(driveDir() + "/sub dir");
    const std::vector<std::tuple<const char*, std::string, std::string>> rows{
        {"drive root", driveDir(), "C:\\"},
        {"below the root", driveDir() + "/sub dir", "C:\\sub dir"},
        {"uncovered", tmpDir(), ""},
    };
    for (const auto& [name, dir, expected] : rows) {
        ScopedCwd cwd(dir);
        EXPECT_EQ(currentDirectory(map), expected) << name;
    }

    const DriveMap covering = coveringMap();
    {
        ScopedCwd cwd(deepFolder(254));
        EXPECT_EQ(codePointCount(currentDirectory(covering)), 254u);
    }
    {
        ScopedCwd cwd(deepFolder(255));
        EXPECT_EQ(currentDirectory(covering), "");
    }
}

} // namespace
