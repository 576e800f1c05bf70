// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The cleaning engine on its own, without any window: the pass and the purge over real trees,
// seen through a recording of what the engine tells. Deep trees, and the links, swaps and
// substitutions that must never lead a deletion (or a change of mode) outside the tree asked
// for: every victim tree is compared byte for byte and mode for mode afterwards.

#include "engine/pass.h"
#include "engine/purgewalk.h"
#include "engine/readahead.h"
#include "engine/treewalk.h"
#include "platform/drives.h"
#include "platform/fsutil.h"
#include "tests/support/hermetic.h"
#include "tests/support/settingsfake.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::fsutil::UniqueFd;
using scan::FileOutcome;

namespace {

// What the engine told, and scripted answers to what it asked.
class RecordingEvents : public scan::PassEvents {
public:
    QString drives = QStringLiteral("C");
    std::function<bool(const std::string&)> answer = [](const std::string&) { return true; };
    std::vector<std::pair<FileOutcome, std::string>> hits;
    QStringList messages;
    QStringList totals;
    std::vector<std::string> folders;

    void message(const QString& text) override { messages << text; }
    void passAbandoned() override {}
    void masksRead(const QStringList&) override {}
    void reportFollowing(bool) override {}
    QString checkedDrives() override { return drives; }
    void drivesLocked(bool) override {}
    void folderEntered(const std::string& folder) override { folders.push_back(folder); }
    void fileListed() override {}
    bool deletionConfirmed(const std::string& path) override { return answer(path); }
    void fileHandled(FileOutcome outcome, const std::string& path) override {
        hits.emplace_back(outcome, path);
    }
    void driveDone() override {}
    void passTotals(const QStringList& lines) override { totals = lines; }
};

// Runs test code at every checkpoint, that is between the folders and files of the walk.
class HookedControl : public scan::PassControl {
public:
    std::function<void()> hook;
    void checkpoint() override {
        if (hook)
            hook();
    }
};

int openFolders() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
    }
    return count - 2;
}

class Engine : public testsupport::HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        setMasks({{"*.bak", true}});
        testsupport::makeDirs(victim());
    }
    void TearDown() override {
        // Trees deeper than a path can name are removed the way the program removes them.
        purge::purgeFolder(UniqueFd(::open(root().c_str(), O_RDONLY | O_DIRECTORY)), "C:\\");
        HermeticTest::TearDown();
    }

    void setMasks(const std::vector<settings::MaskEntry>& masks) { settings.masks = masks; }
    void confirmEach(bool on) { settings.switches["ConfirmEach"] = on; }
    std::string drive(const std::string& relative = "") const {
        return driveDir() + (relative.empty() ? "" : "/" + relative);
    }
    std::string victim(const std::string& relative = "") const {
        return root() + "/victim" + (relative.empty() ? "" : "/" + relative);
    }
    platform::DriveMap map() const { return *platform::DriveMap::parse("C=" + driveDir()); }

    // The readers start with the pass unless `slowReads` says otherwise: what they might change
    // shows on the smallest tree.
    scan::PassResult run(int killMode, const platform::DriveMap& drives,
                         unsigned readers = scan::TreeWalk::DefaultReaders,
                         unsigned slowReads = 0) {
        scan::PassEngine engine(scan::PassMode{killMode, false, readers, slowReads}, state, drives,
                                settings, events, control);
        return engine.RunPass();
    }
    scan::PassResult run(int killMode) { return run(killMode, map()); }

    // Trades the drive's root folder for a link to the victim tree.
    void swapRootForVictim() {
        fs::rename(drive(), root() + "/drive.old");
        fs::create_directory_symlink(victim(), drive());
    }

    std::vector<std::string> hitsWith(FileOutcome outcome) const {
        std::vector<std::string> out;
        for (const auto& [o, path] : events.hits)
            if (o == outcome)
                out.push_back(path);
        return out;
    }

    scan::PassState state;
    testsupport::FixedSettings settings;
    RecordingEvents events;
    HookedControl control;
};

// `depth` nested folders of 255-byte names, made relative to descriptors because the path
// outgrows what the kernel takes in one piece; "j.bak" at the depths given.
void buildDeepTree(const std::string& base, int depth, const std::set<int>& junkAt) {
    UniqueFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    for (int level = 1; level <= depth; ++level) {
        const std::string name(255, static_cast<char>('a' + level % 26));
        ASSERT_EQ(::mkdirat(folder.get(), name.c_str(), 0755), 0) << level;
        UniqueFd next(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(next) << level;
        if (junkAt.count(level)) {
            UniqueFd file(::openat(next.get(), "j.bak", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            ASSERT_TRUE(file);
            ASSERT_EQ(::write(file.get(), "junk", 4), 4);
        }
        folder = std::move(next);
    }
}

// How many entries are left in a tree of any depth, counted relative to descriptors.
int countEntries(int dirFd) {
    int count = 0;
    UniqueFd own(::dup(dirFd));
    DIR* dir = ::fdopendir(own.release());
    if (!dir)
        return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        ++count;
        if (entry->d_type == DT_DIR) {
            UniqueFd sub(::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (sub)
                count += countEntries(sub.get());
        }
    }
    ::closedir(dir);
    return count;
}

TEST_F(Engine, TreesDeeperThanAnyPathAreSearchedCleanedAndPurged) {
    constexpr int kDepth = 5000;
    const std::set<int> junk = {1, 10, 1000, 2500, kDepth};
    buildDeepTree(drive(), kDepth, junk);
    int mostOpen = 0;
    control.hook = [&] { mostOpen = std::max(mostOpen, openFolders()); };

    ASSERT_EQ(run(0).end, scan::PassResult::End::Completed);
    const auto found = hitsWith(FileOutcome::Found);
    ASSERT_EQ(found.size(), junk.size());
    // "C:\" and 5000 folders of 255 characters and a backslash each, then the name.
    EXPECT_EQ(found.back().size(), 3 + kDepth * 256 + 5);
    EXPECT_EQ(state.DriveTally['C' - 'A'], (scan::DriveTallyRecord{5, kDepth, 20}));
    // The walk's own open levels, the folders read ahead of it, and a few of the test's own.
    EXPECT_LE(mostOpen,
              static_cast<int>(scan::TreeWalk::OpenLevels + scan::ReadAhead::MaxFolders) + 32);

    // Cleaned with read-ahead under a limit of 256 descriptors, in a child of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const struct rlimit limit = {256, 256};
        events.hits.clear();
        const bool cleaned = ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && run(1).failures == 0 &&
                             hitsWith(FileOutcome::Deleted).size() == junk.size();
        ::_exit(cleaned ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    UniqueFd top(::open(drive().c_str(), O_RDONLY | O_DIRECTORY));
    EXPECT_EQ(countEntries(top.get()), kDepth); // the folders, and no junk

    testsupport::writeFile(drive("beside/j.bak")); // beside the deep one: both go
    const purge::PurgeTally tally =
        purge::purgeFolder(UniqueFd(::open(drive().c_str(), O_RDONLY | O_DIRECTORY)), "C:\\");
    EXPECT_EQ(tally.foldersRemoved, static_cast<uint64_t>(kDepth + 1));
    EXPECT_EQ(tally.filesDeleted, 1u);
    EXPECT_EQ(tally.foldersNotRemoved + tally.filesNotDeleted, 0u);
    EXPECT_TRUE(fs::is_empty(drive()));
}

// Enough folders for the readers to run ahead of the walk, with links of every kind, a FIFO
// and names that are hard to carry: what a pass reports over it must not depend on them.
void buildMixedTree(const std::string& base, const std::string& outside) {
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            const std::string folder = base + "/f" + std::to_string(a) + "/g" + std::to_string(b);
            testsupport::writeFile(folder + "/x.bak", std::string(a * 10 + b, 'j'));
            testsupport::writeFile(folder + "/keep.txt");
            if (b % 3 == 0)
                testsupport::writeFile(folder + "/deep/er/y.TMP", "junk");
        }
    }
    for (const std::string& name :
         std::vector<std::string>{"пробел и.bak", "new\nline.bak", "*star?.bak", "-dash.bak",
                                  ".hidden.bak", std::string(250, 'n') + ".bak", "a b/c d.bak",
                                  "tab\tname/z.bak", "ветка/ещё.bak", "x.bak/inside.bak"})
        testsupport::writeFile(base + "/" + name, "junk");
    testsupport::makeDirs(base + "/f3/mnt");
    fs::create_directory_symlink(outside, base + "/f1/linked");
    fs::create_symlink(outside + "/a.bak", base + "/f2/link.bak");
    fs::create_symlink("nowhere", base + "/f2/dangling.bak");
    fs::create_directory_symlink("..", base + "/f4/up");
    ASSERT_EQ(::mkfifo((base + "/f5/pipe.bak").c_str(), 0644), 0);
}

struct Observed {
    std::vector<std::pair<FileOutcome, std::string>> hits;
    std::vector<std::string> folders;
    QStringList totals;
    scan::DriveTallyRecord tally;
    bool operator==(const Observed&) const = default;
};

TEST_F(Engine, ReadAheadChangesNothingThePassReports) {
    setMasks({{"*.bak", true}, {"*.tmp", true}});
    testsupport::writeFile(victim("a.bak"), "victim");
    const std::string copy = root() + "/copy", late = root() + "/late";
    buildMixedTree(drive(), victim());
    buildMixedTree(copy, victim());
    buildMixedTree(late, victim());
    const auto before = testsupport::describeTree(victim());
    // With `slowReads`, the first folders are slow to come, so that the readers start part-way.
    const auto observe = [&](int killMode, const std::string& folder, unsigned readers,
                             unsigned slowReads = 0) {
        events = RecordingEvents();
        int slowOnes = slowReads > 0 ? 80 : 0;
        control.hook = [&slowOnes] {
            if (slowOnes > 0) {
                --slowOnes;
                std::this_thread::sleep_for(std::chrono::microseconds(400));
            }
        };
        run(killMode, *platform::DriveMap::parse("C=" + folder), readers, slowReads);
        control.hook = nullptr;
        return Observed{events.hits, events.folders, events.totals, state.DriveTally['C' - 'A']};
    };
    // A search three times over one tree, then a cleaning of each of three copies made alike.
    const auto compare = [&] {
        std::vector<std::string> differ;
        const Observed search = observe(0, drive(), 0);
        if (observe(0, drive(), 8) != search)
            differ.push_back("search");
        if (observe(0, drive(), 8, scan::TreeWalk::DefaultSlowReads) != search)
            differ.push_back("search, readers started part-way");
        const Observed clean = observe(1, drive(), 0);
        if (observe(1, copy, 8) != clean)
            differ.push_back("cleaning");
        if (observe(1, late, 8, scan::TreeWalk::DefaultSlowReads) != clean)
            differ.push_back("cleaning, readers started part-way");
        return std::make_pair(differ, std::make_pair(search, clean));
    };

    // With a file system mounted in the tree, where a mount namespace of a child can be had.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        for (const std::string& base : {drive(), copy, late}) {
            if (::mount("ziruda-test", (base + "/f3/mnt").c_str(), "tmpfs", 0, nullptr) != 0)
                ::_exit(77);
            testsupport::writeFile(base + "/f3/mnt/other.bak", "another file system's");
        }
        const auto [differ, seen] = compare();
        bool mountEntered = false;
        for (const auto& [outcome, path] : seen.first.hits)
            mountEntered = mountEntered || path.find("mnt") != std::string::npos;
        ::_exit(!differ.empty() ? 1 : mountEntered ? 2 : seen.second.hits.empty() ? 3 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_LOG_(INFO) << "no mount namespace here: compared without a mount";
    else
        EXPECT_EQ(WEXITSTATUS(status), 0);

    // And here, where each difference can be told.
    for (const std::string& base : {drive(), copy, late}) {
        fs::remove_all(base);
        buildMixedTree(base, victim());
    }
    const auto [differ, seen] = compare();
    EXPECT_TRUE(differ.empty()) << ::testing::PrintToString(differ);
    const Observed& search = seen.first;
    EXPECT_EQ(search.folders.size(), search.tally.Folders);
    EXPECT_GT(search.folders.size(), 150u);
    EXPECT_EQ(search.tally.Files, 100u + 40u + 10u + 3u); // the FIFO and both links are files
    EXPECT_EQ(testsupport::describeTree(victim()), before);
}

// The readers start only once reads wait on the disk, and a lone slow read (the walk losing its
// processor for a while) or a large folder read from the cache does not start them.
TEST(SlowReads, StartTheReadersOnlyWhenSeveralOfTheLastReadsWaited) {
    using namespace std::chrono_literals;
    struct Read {
        std::chrono::nanoseconds elapsed;
        size_t entries;
        int times;
    };
    const std::chrono::nanoseconds cached = 8us, disk = 900us;
    const struct {
        const char* name;
        unsigned needed;
        std::vector<Read> reads;
        int rounds; // the reads, this many times over
        bool started;
    } cases[] = {
        {"all from the cache", 8, {{cached, 10, 1000}}, 1, false},
        {"seven of eight waited", 8, {{disk, 10, 7}, {cached, 10, 1}}, 1, false},
        {"eight waited, among others",
         8,
         {{disk, 10, 4}, {cached, 10, 20}, {disk, 10, 4}},
         1,
         true},
        {"eight waited, spread too far", 8, {{disk, 10, 1}, {cached, 10, 70}}, 8, false},
        {"large folders from the cache", 8, {{3ms, 10000, 20}}, 1, false},
        {"large folders from the disk", 8, {{40ms, 10000, 8}}, 1, true},
        {"one is enough", 1, {{cached, 10, 5}, {disk, 10, 1}}, 1, true},
    };
    for (const auto& c : cases) {
        scan::SlowReads slow(c.needed);
        bool started = false;
        for (int round = 0; round < c.rounds; ++round)
            for (const Read& read : c.reads)
                for (int i = 0; i < read.times; ++i)
                    started = slow.note(read.elapsed, read.entries) || started;
        EXPECT_EQ(started, c.started) << c.name;
    }
}

TEST_F(Engine, ADriveRootThatIsNoLongerTheMappedFolderIsRefused) {
    struct Row {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Row> rows = {
        {"traded for a link", [this] { swapRootForVictim(); }},
        {"traded for another folder",
         [this] {
             fs::rename(drive(), root() + "/drive.old");
             testsupport::writeFile(drive("new.bak"), "not the mapped folder's");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(drive());
        fs::remove_all(root() + "/drive.old");
        testsupport::writeFile(drive("a.bak"));
        testsupport::writeFile(victim("a.bak"), "victim");
        const platform::DriveMap drives = map();
        row.change();
        const auto before = testsupport::describeTree(victim());
        const auto newRoot = testsupport::describeTree(drive());
        events.hits.clear();
        EXPECT_EQ(run(1, drives).end, scan::PassResult::End::Completed);
        EXPECT_TRUE(events.hits.empty());
        EXPECT_EQ(state.DriveTally['C' - 'A'], (scan::DriveTallyRecord{0, 0, 0}));
        EXPECT_EQ(testsupport::describeTree(victim()), before);
        EXPECT_EQ(testsupport::describeTree(drive()), newRoot);
    }
}

TEST_F(Engine, SwapsDuringAPassLeadNowhereOutside) {
    // A chain of folders, each with junk and a side folder with junk; the victim mirrors i
    constexpr int kChain = 100;
    std::string chain, victimChain;
    for (int level = 1; level <= kChain; ++level) {
        chain += (level > 1 ? "/" : "") + std::string("d");
        testsupport::writeFile(drive(chain + "/j.bak"), "junk");
        testsupport::writeFile(drive(chain + "/e/k.bak"), "junk");
        testsupport::writeFile(victim(chain + "/j.bak"), "victim");
        testsupport::writeFile(victim(chain + "/e/k.bak"), "victim");
    }
    const auto before = testsupport::describeTree(victim());
    struct Row {
        const char* name;
        uint64_t atFolder; // folders entered when the swap happens
        int swapDepth;     // the ancestor traded for a link to the victim's copy
        bool walkedOn;     // whether the walk goes on in the moved tree
    };
    // Near ancestors keep their folder open; far ones are reopened on the way back.
    const std::vector<Row> rows = {
        {"root, at once", 1, 0, true},
        {"parent of the current folder", 3, 2, true},
        {"far ancestor", 120, 5, true},
        {"a folder not entered yet", 40, 42, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(drive());
        fs::remove_all(root() + "/moved");
        fs::copy(victim(), drive(), fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(drive()))
            if (entry.is_regular_file())
                testsupport::writeFile(entry.path().string(), "junk");
        const platform::DriveMap drives = map();
        std::string swapped = drive();
        for (int level = 1; level <= row.swapDepth; ++level)
            swapped += "/d";
        bool done = false;
        control.hook = [&] {
            if (done || state.DirCount < row.atFolder)
                return;
            done = true;
            fs::rename(swapped, root() + "/moved");
            fs::create_directory_symlink(victim(), swapped);
        };
        state.DirCount = 0; // the hook reads it before the pass resets it
        EXPECT_EQ(run(1, drives).end, scan::PassResult::End::Completed);
        control.hook = nullptr;
        EXPECT_TRUE(done);
        EXPECT_EQ(testsupport::describeTree(victim()), before);
        // The walk went on in the real tree, which now lies where it was moved, or never
        // entered what was moved before it got there.
        for (const auto& entry : fs::recursive_directory_iterator(root() + "/moved")) {
            if (entry.is_regular_file()) {
                EXPECT_FALSE(row.walkedOn) << entry.path() << " was left";
            }
        }
    }
}

TEST_F(Engine, SubstitutionsWhileAQuestionIsOpenAreNotDeletedAndKeepTheirMode) {
    testsupport::writeFile(victim("ro.txt"), "precious");
    ::chmod(victim("ro.txt").c_str(), 0444);
    confirmEach(true);
    struct Row {
        const char* name;
        std::function<void()> substitute;
        const char* left; // what drive/a.bak is afterwards
    };
    const std::vector<Row> rows = {
        {"a hard link to a read-only file elsewhere",
         [this] {
             fs::remove(drive("a.bak"));
             fs::create_hard_link(victim("ro.txt"), drive("a.bak"));
         },
         "444 file precious"},
        {"a new file under a reused inode number",
         [this] {
             struct stat st;
             ::lstat(drive("a.bak").c_str(), &st);
             const ino_t listed = st.st_ino;
             for (int attempt = 0; attempt < 100; ++attempt) {
                 fs::remove(drive("a.bak"));
                 testsupport::writeFile(drive("a.bak"), "new");
                 ::lstat(drive("a.bak").c_str(), &st);
                 if (st.st_ino == listed)
                     break;
             }
             ::chmod(drive("a.bak").c_str(), 0640);
         },
         "640 file new"},
        {"a read-only folder",
         [this] {
             fs::remove(drive("a.bak"));
             ::mkdir(drive("a.bak").c_str(), 0555);
         },
         "555 folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(drive("a.bak"));
        testsupport::writeFile(drive("a.bak"), "junk");
        const auto before = testsupport::describeTree(victim());
        events.hits.clear();
        events.answer = [&](const std::string&) {
            row.substitute();
            return true;
        };
        const scan::PassResult result = run(1);
        EXPECT_EQ(result.failures, 1u);
        ASSERT_EQ(events.hits.size(), 1u);
        EXPECT_EQ(events.hits[0].first, FileOutcome::Failed);
        // The entry left is the test's own, after its mode.
        std::string left = row.left;
        left.insert(left.find(' '), " " + std::to_string(::geteuid()));
        EXPECT_EQ(testsupport::describeTree(drive())["a.bak"], left);
        EXPECT_EQ(testsupport::describeTree(victim()), before);
    }
}

TEST_F(Engine, ARootSwappedWhileAQuestionIsOpenLeadsNowhere) {
    for (const char* name : {"a.bak", "sub/b.bak", "sub/deeper/c.bak"}) {
        testsupport::writeFile(drive(name), "junk");
        testsupport::writeFile(victim(name), "victim");
    }
    const auto before = testsupport::describeTree(victim());
    confirmEach(true);
    bool swapped = false;
    std::vector<std::string> asked;
    events.answer = [&](const std::string& path) {
        asked.push_back(path);
        if (!swapped) {
            swapped = true;
            swapRootForVictim();
        }
        return true;
    };
    run(1);
    EXPECT_EQ(asked.size(), 3u); // the real tree's files, each once
    EXPECT_EQ(hitsWith(FileOutcome::Deleted).size(), 3u);
    EXPECT_EQ(testsupport::describeTree(victim()), before);
}

TEST_F(Engine, HardLinkedAndBindMountedReadOnlyFilesKeepTheirMode) {
    for (const char* name : {"ro.txt", "mounted.txt"}) {
        testsupport::writeFile(victim(name), "precious");
        ::chmod(victim(name).c_str(), 0444);
    }
    fs::create_hard_link(victim("ro.txt"), drive("x.bak"));
    testsupport::writeFile(drive("mnt.bak"), "mount point");
    const auto before = testsupport::describeTree(victim());
    // The mount lives in a private namespace of a child, so nothing leaks ou
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(victim("mounted.txt").c_str(), drive("mnt.bak").c_str(), nullptr, MS_BIND,
                    nullptr) != 0)
            ::_exit(77);
        const scan::PassResult result = run(1);
        struct stat st;
        const bool modeKept =
            ::stat(victim("mounted.txt").c_str(), &st) == 0 && (st.st_mode & 07777) == 0444;
        ::_exit(!modeKept                             ? 1
                : result.failures != 1                ? 2
                : testsupport::exists(drive("x.bak")) ? 3
                                                      : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        // No mount namespace here: the hard link alone.
        run(1);
        EXPECT_FALSE(testsupport::exists(drive("x.bak")));
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(testsupport::describeTree(victim()), before);
}

// A file deleted without a question is looked at through a descriptor of its own; one asked
// about is looked at again by name. Either way the same files stay.
TEST_F(Engine, FilesInUseOrAnothersStayWithAndWithoutTheQuestion) {
    for (const bool ask : {false, true}) {
        SCOPED_TRACE(ask ? "asked" : "not asked");
        confirmEach(ask);
        for (const char* name : {"free.bak", "held.bak", "theirs.bak", "ro.bak"})
            testsupport::writeFile(drive(name), "junk");
        ASSERT_EQ(::chown(drive("theirs.bak").c_str(), 65534, 65534), 0);
        ::chmod(drive("ro.bak").c_str(), 0444);
        testsupport::HeldOpenFile holder(drive("held.bak"));
        ASSERT_TRUE(holder.held());
        events.hits.clear();
        EXPECT_EQ(run(1).failures, 2u);
        const auto failed = hitsWith(FileOutcome::Failed);
        EXPECT_EQ(std::set<std::string>(failed.begin(), failed.end()),
                  (std::set<std::string>{"C:\\held.bak", "C:\\theirs.bak"}));
        EXPECT_EQ(hitsWith(FileOutcome::Deleted).size(), 2u);
        EXPECT_TRUE(testsupport::exists(drive("held.bak")));
        EXPECT_TRUE(testsupport::exists(drive("theirs.bak")));
    }
}

TEST_F(Engine, NothingToDoEndsThePassWithItsMessage) {
    setMasks({});
    EXPECT_EQ(run(1).end, scan::PassResult::End::NotRun);
    setMasks({{"*.bak", true}});
    events.drives.clear();
    EXPECT_EQ(run(1).end, scan::PassResult::End::NotRun);
    ASSERT_EQ(events.messages.size(), 2);
    EXPECT_EQ(events.messages[1], scan::NoDrivesMessage());
}

TEST_F(Engine, AStopAtACheckpointEndsThePassBeforeTheNextDeletion) {
    for (const char* name : {"a.bak", "b.bak", "sub/c.bak"})
        testsupport::writeFile(drive(name));
    int checkpoints = 0;
    control.hook = [&] {
        if (++checkpoints == 4)
            throw scan::PassStopped();
    };
    EXPECT_EQ(run(1).end, scan::PassResult::End::Stopped);
    // Drive, root folder, first file, then the stop before that file's deletion.
    EXPECT_TRUE(hitsWith(FileOutcome::Deleted).empty());
    EXPECT_TRUE(events.totals.isEmpty());
}

// The settings are read in one order, on the pass's own thread, and let go however the pass
// ends; a store that fails ends the pass without a word.
TEST_F(Engine, SettingsAreReadInOrderAndLetGo) {
    testsupport::writeFile(drive("a.bak"));
    struct Row {
        const char* name;
        bool batch;
        std::vector<settings::MaskEntry> masks;
        const char* failingRead; // nullptr: none fails
        scan::PassResult::End end;
        std::vector<std::string> log;
    };
    const std::vector<Row> rows = {
        {"interactive",
         false,
         {{"*.bak", true}},
         nullptr,
         scan::PassResult::End::Completed,
         {"ConfirmEach", "ToKill", "SReport", "close", "close"}},
        {"batch",
         true,
         {{"*.bak", true}},
         nullptr,
         scan::PassResult::End::Completed,
         {"ConfirmEach", "ToKill", "close", "close"}},
        {"no masks",
         false,
         {},
         nullptr,
         scan::PassResult::End::NotRun,
         {"ConfirmEach", "ToKill", "close", "close"}},
        {"the store fails",
         false,
         {{"*.bak", true}},
         "ToKill",
         scan::PassResult::End::NotRun,
         {"ConfirmEach", "ToKill", "close"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        settings.log.clear();
        settings.masks = row.masks;
        settings.beforeRead = [&row](std::string_view what) {
            if (row.failingRead && what == row.failingRead)
                throw settings::SettingsError("Invalid data type for 'ToKill'");
        };
        events.messages.clear();
        const platform::DriveMap drives = map(); // the engine holds on to it
        scan::PassEngine engine(scan::PassMode{0, row.batch}, state, drives, settings, events,
                                control);
        EXPECT_EQ(engine.RunPass().end, row.end);
        EXPECT_EQ(settings.log, row.log);
        if (row.failingRead) {
            EXPECT_TRUE(events.messages.isEmpty());
        }
    }
}

} // namespace
