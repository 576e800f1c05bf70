// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Changing the tree: which deletions and removals are refused (and that the refused entry is
// still there), and that a replaced file never leads to the wrong entry.

#include "platform/fileops.h"
#include "platform/fsutil.h"
#include "tests/support/hermetic.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace platform;
using testsupport::exists;
using testsupport::HermeticTest;
using testsupport::kNobody;
using testsupport::makeDirs;
using testsupport::writeFile;
namespace fs = std::filesystem;

// Another process that does something to the tree (opens a file, maps it, works in a folder)
// and keeps it that way until told to let go.
class OtherProcess {
public:
    // `hold` runs in the child and answers what `release` undoes (also in the child).
    OtherProcess(const std::function<void()>& hold, const std::function<void()>& release) {
        if (::pipe(toChild_) != 0 || ::pipe(fromChild_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only the parent's closing of its end may end the last wait below.
            ::close(toChild_[1]);
            ::close(fromChild_[0]);
            char c = 0;
            hold();
            (void)!::write(fromChild_[1], "h", 1);
            (void)!::read(toChild_[0], &c, 1);
            release();
            (void)!::write(fromChild_[1], "r", 1);
            (void)!::read(toChild_[0], &c, 1); // until the parent closes the pipe
            ::_exit(0);
        }
        ::close(toChild_[0]);
        ::close(fromChild_[1]);
        toChild_[0] = fromChild_[1] = -1;
        char c = 0;
        ready_ = pid_ > 0 && ::read(fromChild_[0], &c, 1) == 1;
    }
    ~OtherProcess() {
        ::close(toChild_[1]);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        ::close(toChild_[0]);
        ::close(fromChild_[0]);
        ::close(fromChild_[1]);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    bool ready() const { return ready_; }
    bool release() {
        char c = 0;
        return ::write(toChild_[1], "g", 1) == 1 && ::read(fromChild_[0], &c, 1) == 1;
    }

private:
    int toChild_[2] = {-1, -1};
    int fromChild_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool ready_ = false;
};

EntryId idOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return EntryId{st.st_dev, st.st_ino, st.st_mode & S_IFMT};
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The folder that holds the entry a Windows-form path names, opened as the walks hold it, and
// the entry's name. The trees here hold no links on the way, so the folder is opened by path.
struct ParentFolder {
    UniqueFd dir;
    std::string name;
};
std::optional<ParentFolder> openParentOf(const DriveMap& drives, std::string_view path) {
    const auto posix = drives.toPosix(path);
    if (!posix || path.size() <= 3) // nothing, or a drive root
        return std::nullopt;
    const fs::path entry(*posix);
    UniqueFd dir(::open(entry.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || entry.filename().empty())
        return std::nullopt;
    return ParentFolder{std::move(dir), entry.filename().string()};
}

// Deletes as the walks do: relative to the folder, and only while the name still holds
// `listed` (what it holds now when none is given). True when the entry was deleted.
bool deleteFile(const DriveMap& drives, std::string_view path, const EntryId* listed = nullptr) {
    const auto parent = openParentOf(drives, path);
    if (!parent)
        return false;
    const auto info = fsutil::statEntry(parent->dir.get(), parent->name.c_str());
    if (!info)
        return false;
    return deleteEntryAt(parent->dir.get(), parent->name, listed ? *listed : info->id) ==
           DeleteStatus::Deleted;
}

bool removeDirectory(const DriveMap& drives, std::string_view path) {
    const auto parent = openParentOf(drives, path);
    return parent && removeFolderAt(parent->dir.get(), parent->name) == DeleteStatus::Deleted;
}

class fileops : public HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        drives_ = DriveMap::load(); // C: is the drive folder
    }
    const DriveMap& drives() const { return drives_; }
    std::string at(const std::string& name) const { return driveDir() + "/" + name; }

private:
    DriveMap drives_;
};

TEST_F(fileops, DeletionRefusedForWhatIsNoRegularFile) {
    makeDirs(at("folder"));
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0644), 0);
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        at("sock").copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    std::vector<std::string> names{"folder", "fifo", "sock"};
    if (::mknod(at("device").c_str(), S_IFCHR | 0644, ::makedev(1, 3)) == 0)
        names.push_back("device"); // only where this user may make device nodes
    for (const auto& name : names) {
        EXPECT_FALSE(deleteFile(drives(), "C:\\" + name)) << name;
        EXPECT_TRUE(exists(at(name))) << name;
    }
    EXPECT_FALSE(deleteFile(drives(), "C:\\missing.tmp"));
    EXPECT_FALSE(deleteFile(drives(), "C:\\"));
    EXPECT_FALSE(deleteFile(drives(), "Q:\\a.tmp"));
}

TEST_F(fileops, DeletesAPlainFileWithItsListedId) {
    writeFile(at("sub/a.tmp"));
    const EntryId id = idOf(at("sub/a.tmp"));
    EXPECT_TRUE(deleteFile(drives(), "c:/SUB/../sub/a.tmp", &id));
    EXPECT_FALSE(exists(at("sub/a.tmp")));
    EXPECT_FALSE(deleteFile(drives(), "C:\\sub\\a.tmp")); // already gone
}

TEST_F(fileops, FileInUseByAnotherProcessIsKept) {
    using Hold = std::function<void(int&, void*&)>;
    const std::string path = at("busy.tmp");
    const char* cpath = path.c_str();
    const std::vector<std::pair<const char*, Hold>> rows{
        {"open for reading", [cpath](int& fd, void*&) { fd = ::open(cpath, O_RDONLY); }},
        {"open for writing", [cpath](int& fd, void*&) { fd = ::open(cpath, O_WRONLY); }},
        {"mapped after its descriptor was closed",
         [cpath](int& fd, void*& map) {
             const int f = ::open(cpath, O_RDONLY);
             map = ::mmap(nullptr, 1, PROT_READ, MAP_SHARED, f, 0);
             ::close(f);
             fd = -1;
         }},
    };
    for (const auto& [name, hold] : rows) {
        writeFile(path, "content");
        const EntryId id = idOf(path);
        int fd = -1;
        void* map = MAP_FAILED;
        OtherProcess other([&] { hold(fd, map); },
                           [&] {
                               if (map != MAP_FAILED)
                                   ::munmap(map, 1);
                               if (fd >= 0)
                                   ::close(fd);
                           });
        ASSERT_TRUE(other.ready()) << name;
        EXPECT_TRUE(fsutil::heldOpenByOtherProcess(id)) << name;
        EXPECT_FALSE(deleteFile(drives(), "C:\\busy.tmp", &id)) << name;
        EXPECT_TRUE(exists(path)) << name;

        ASSERT_TRUE(other.release()) << name;
        EXPECT_FALSE(fsutil::heldOpenByOtherProcess(id)) << name;
        EXPECT_TRUE(deleteFile(drives(), "C:\\busy.tmp", &id)) << name;
        EXPECT_FALSE(exists(path)) << name;
    }
}

TEST_F(fileops, AReplacedFileIsNotTheListedOne) {
    writeFile(at("victim.tmp"), "old");
    const EntryId listed = idOf(at("victim.tmp"));
    // Made before the old one goes, so it cannot reuse the old inode number.
    writeFile(at("new.tmp"), "new");
    fs::rename(at("new.tmp"), at("victim.tmp"));

    EXPECT_FALSE(deleteFile(drives(), "C:\\victim.tmp", &listed));
    EXPECT_FALSE(deleteFile(drives(), "C:\\victim.tmp", &listed));
    EXPECT_EQ(testsupport::readFile(at("victim.tmp")), "new");
    const EntryId now = idOf(at("victim.tmp"));
    EXPECT_TRUE(deleteFile(drives(), "C:\\victim.tmp", &now));
}

TEST_F(fileops, DeletingALinkRemovesOnlyTheLink) {
    writeFile(at("target.tmp"));
    makeDirs(at("folder"));
    writeFile(at("folder/inner.tmp"));
    fs::create_symlink(at("target.tmp"), at("to-file"));
    fs::create_directory_symlink(at("folder"), at("to-folder"));
    fs::create_symlink(at("none"), at("dangling"));
    for (const char* link : {"to-file", "to-folder", "dangling"}) {
        const EntryId listed = idOf(at(link));
        EXPECT_TRUE(deleteFile(drives(), std::string("C:\\") + link, &listed)) << link;
        EXPECT_FALSE(exists(at(link))) << link;
    }
    EXPECT_TRUE(exists(at("target.tmp")));
    EXPECT_TRUE(exists(at("folder/inner.tmp")));
}

TEST_F(fileops, FilesTheirOwnerMayNotWriteOrReadAreDeleted) {
    // Unprivileged, so that the permission bits count.
    makeDirs(at("mine"));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(at("mine").c_str(), kNobody, kNobody), 0);
    }
    const DriveMap& map = drives();
    const std::string file = at("mine/ro.tmp");
    const int result = testsupport::runUnprivileged([&] {
        // A file its owner may neither read nor write cannot be opened for the in-use check;
        // it is still deleted, after a look through /proc.
        const int none = ::open(file.c_str(), O_CREAT | O_WRONLY, 0);
        if (none < 0)
            return 6;
        ::close(none);
        if (!deleteFile(map, "C:\\mine\\ro.tmp"))
            return 7;
        if (exists(file))
            return 8;
        // A read-only file goes as it is: unlinking needs no write permission on the file.
        const int again = ::open(file.c_str(), O_CREAT | O_WRONLY, 0444);
        if (again < 0)
            return 9;
        ::close(again);
        if (!deleteFile(map, "C:\\mine\\ro.tmp"))
            return 10;
        return exists(file) ? 11 : 0;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(fileops, AnotherUsersEntriesAreLeftAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    constexpr uid_t kOther = 12345;
    writeFile(at("theirs.tmp"));
    ::chmod(at("theirs.tmp").c_str(), 0444);
    makeDirs(at("their-folder"));
    fs::create_symlink(at("theirs.tmp"), at("their-link"));
    ASSERT_EQ(::chown(at("theirs.tmp").c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chown(at("their-folder").c_str(), kOther, kOther), 0);
    ASSERT_EQ(::lchown(at("their-link").c_str(), kOther, kOther), 0);

    EXPECT_FALSE(deleteFile(drives(), "C:\\theirs.tmp"));
    EXPECT_FALSE(deleteFile(drives(), "C:\\their-link"));
    EXPECT_FALSE(removeDirectory(drives(), "C:\\their-folder"));
    EXPECT_EQ(modeOf(at("theirs.tmp")), 0444u);
    for (const char* name : {"theirs.tmp", "their-link", "their-folder"})
        EXPECT_TRUE(exists(at(name))) << name;
}

TEST_F(fileops, MissingPermissionIsRefused) {
    // The same file in a folder the user may write and in one it may not.
    writeFile(at("open/a.tmp"));
    writeFile(at("locked/a.tmp"));
    makeDirs(at("locked/sub"));
    if (::geteuid() == 0) {
        for (const char* path : {"open", "open/a.tmp", "locked/a.tmp", "locked/sub"})
            ASSERT_EQ(::chown(at(path).c_str(), kNobody, kNobody), 0);
    } else {
        ::chmod(at("locked").c_str(), 0555);
    }
    const DriveMap& map = drives();
    const int result = testsupport::runUnprivileged([&] {
        int bits = 0;
        if (deleteFile(map, "C:\\locked\\a.tmp"))
            bits |= 1;
        if (removeDirectory(map, "C:\\locked\\sub"))
            bits |= 2;
        if (!deleteFile(map, "C:\\open\\a.tmp"))
            bits |= 4;
        return bits;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(exists(at("locked/a.tmp")));
    EXPECT_TRUE(exists(at("locked/sub")));
    EXPECT_FALSE(exists(at("open/a.tmp")));
}

TEST_F(fileops, RemoveDirectory) {
    makeDirs(at("empty"));
    writeFile(at("full/a.tmp"));
    writeFile(at("file.tmp"));
    makeDirs(at("target"));
    fs::create_directory_symlink(at("target"), at("link"));
    const std::vector<std::tuple<const char*, std::string, bool>> rows{
        {"not empty", "C:\\full", false},  {"missing", "C:\\none", false},
        {"a file", "C:\\file.tmp", false}, {"a link to a folder", "C:\\link", false},
        {"the drive root", "C:\\", false}, {"empty", "C:\\empty", true},
    };
    for (const auto& [name, path, removed] : rows)
        EXPECT_EQ(removeDirectory(drives(), path), removed) << name;
    EXPECT_FALSE(exists(at("empty")));
    for (const char* kept : {"full", "file.tmp", "link", "target"})
        EXPECT_TRUE(exists(at(kept))) << kept;
}

TEST_F(fileops, AProcesssCurrentFolderIsKept) {
    makeDirs(at("theirs"));
    makeDirs(at("mine"));
    const std::string theirs = at("theirs");
    {
        OtherProcess other([&] { (void)!::chdir(theirs.c_str()); }, [] { (void)!::chdir("/"); });
        ASSERT_TRUE(other.ready());
        EXPECT_FALSE(removeDirectory(drives(), "C:\\theirs"));
        EXPECT_TRUE(exists(theirs));
        ASSERT_TRUE(other.release());
        EXPECT_TRUE(removeDirectory(drives(), "C:\\theirs"));
    }
    const fs::path saved = fs::current_path();
    fs::current_path(at("mine"));
    EXPECT_FALSE(removeDirectory(drives(), "C:\\mine"));
    fs::current_path(saved);
    EXPECT_TRUE(removeDirectory(drives(), "C:\\mine"));
}

// Undoes the bind mount even when an assertion ends the test early.
class ScopedMount {
public:
    explicit ScopedMount(std::string target) : target_(std::move(target)) {}
    ~ScopedMount() { ::umount2(target_.c_str(), MNT_DETACH); }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

private:
    std::string target_;
};

TEST_F(fileops, AMountPointIsNotRemoved) {
    makeDirs(at("source"));
    makeDirs(at("mounted"));
    // A private mount namespace keeps the bind mount out of the rest of the machine.
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here";
    if (::mount(at("source").c_str(), at("mounted").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mounts are not allowed here";
    ScopedMount mount(at("mounted"));

    EXPECT_FALSE(removeDirectory(drives(), "C:\\mounted"));
    EXPECT_TRUE(exists(at("mounted")));
}

} // namespace
