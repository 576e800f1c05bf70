// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Speed of the search and cleaning pass against GNU find over the same seeded tree.
//
// One run builds a tree in a temporary folder (by default 200,000 files in 20,000 folders, 1%
// of them junk named "*.bak"/"*.tmp" in mixed case, with hidden and read-only files, links to
// files and to folders, and folders named like junk) and times, with a warm cache and several
// repetitions each (medians):
//   a. a search pass with the two default masks, report followed, in the real main window on
//      the offscreen platform, from the start command to the idle state, against find with
//      -iname for the same two patterns and -printf, as a whole process;
//   b. the same with twenty masks and twenty -iname patterns;
//   c. a batch cleaning pass as a whole process of its own (start-up, window, pass, exit) over
//      a fresh copy of the tree, against find -delete over another fresh copy;
//   d. the peak memory of a search pass over the tree and over a tree twice as large with the
//      same hits, each in a process of its own.
// Everything runs in a private folder: the hive, the autostart folder, TMPDIR, HOME and the
// drive map never reach the user's own.
//
// This is a driver of its own rather than a Google Benchmark suite: it compares whole
// processes and prints ratios, which that library does not model.

#include "app/application.h"
#include "app/mainform.h"
#include "scan/pass.h"
#include "scan/passstate.h"
#include "settings/settingsstore.h"
#include "ui/services.h"

#include <QAbstractItemModel>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_pass: %s\n", what.c_str());
    std::exit(2);
}

// ---------------------------------------------------------------------------------------------
// The seeded tree.

struct TreeShape {
    long folders = 20000;
    long files = 200000;
    long junk = 2000;
    uint32_t seed = 20240611;
};

struct TreeStats {
    long folders = 0;
    long files = 0;
    long junk = 0;
    long hidden = 0;
    long readOnly = 0;
    long links = 0;
};

// Folders form a 20-way tree (k's parent is (k - 1) / 20): four levels for 20,000 folders.
constexpr long FanOut = 20;

const std::array<const char*, 12> Words = {"report", "image",  "setup", "notes", "Data",   "cache",
                                           "Backup", "module", "index", "draft", "SOURCE", "x"};
const std::array<const char*, 14> PlainExtensions = {"txt", "dat", "cpp", "h", "jpg", "PNG", "log",
                                                     "ini", "dll", "exe",
                                                     // Near misses: none of these is a hit.
                                                     "bak1", "tmpl", "bak.orig", "baktmp"};
const std::array<const char*, 10> JunkExtensions = {"BAK", "Bak", "bAk", "baK", "bak",
                                                    "Tmp", "TMP", "tmp", "tMp", "TmP"};

std::string folderName(long k) {
    if (k % 50 == 7)
        return ".hidden" + std::to_string(k);
    if (k % 500 == 123)
        return "folder" + std::to_string(k) + ".bak"; // a folder is never a hit
    return std::string(Words[k % Words.size()]) + "_" + std::to_string(k);
}

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            fail(std::string("write: ") + std::strerror(errno));
        data += n;
        size -= static_cast<size_t>(n);
    }
}

TreeStats buildTree(const fs::path& root, const TreeShape& shape) {
    TreeStats stats;
    std::mt19937 rng(shape.seed);
    fs::create_directories(root);
    std::vector<std::string> paths(shape.folders + 1);
    paths[0] = root.string();
    for (long k = 1; k <= shape.folders; ++k) {
        paths[k] = paths[(k - 1) / FanOut] + "/" + folderName(k);
        if (::mkdir(paths[k].c_str(), 0755) != 0)
            fail("mkdir " + paths[k] + ": " + std::strerror(errno));
        ++stats.folders;
    }
    // Files go to random folders; every stride-th one is junk.
    std::vector<std::vector<long>> byFolder(shape.folders + 1);
    for (long i = 0; i < shape.files; ++i)
        byFolder[rng() % byFolder.size()].push_back(i);
    const long stride = std::max(1L, shape.files / std::max(1L, shape.junk));
    static const std::string content(8192, 'z');
    for (long k = 0; k <= shape.folders; ++k) {
        const int dir = ::open(paths[k].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            fail("open " + paths[k]);
        for (const long i : byFolder[k]) {
            const bool junk = i % stride == 0 && i / stride < shape.junk;
            const long junkIndex = i / stride;
            std::string name = std::string(Words[rng() % Words.size()]) + "_" + std::to_string(i);
            bool hidden = i % 50 == 3;
            bool readOnly = i % 50 == 11;
            size_t size = rng() % 256;
            if (junk) {
                name += std::string(".") + JunkExtensions[junkIndex % JunkExtensions.size()];
                hidden = junkIndex % 10 == 1;
                readOnly = junkIndex % 10 == 2;
                size = rng() % content.size();
                ++stats.junk;
            } else {
                name += std::string(".") + PlainExtensions[rng() % PlainExtensions.size()];
            }
            if (hidden) {
                name = "." + name;
                ++stats.hidden;
            }
            const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                    readOnly ? 0444 : 0644);
            if (fd < 0)
                fail("create " + paths[k] + "/" + name + ": " + std::strerror(errno));
            writeAll(fd, content.data(), size);
            ::close(fd);
            stats.readOnly += readOnly;
            ++stats.files;
        }
        // Links: one back up to the parent folder (never entered), one to a file of the folder
        // (a plain file to the pass, not a regular one to find; never named like junk, so that
        // both count the same hits), and now and then a dangling one.
        if (k % 100 == 5)
            stats.links += ::symlinkat("..", dir, "link_up") == 0;
        if (k % 40 == 9 && !byFolder[k].empty())
            stats.links +=
                ::symlinkat("anything", dir, ("shortcut_" + std::to_string(k)).c_str()) == 0;
        if (k % 333 == 1)
            stats.links += ::symlinkat("/nonexistent/target.bak", dir, "dangling") == 0;
        ::close(dir);
    }
    return stats;
}

void removeTree(const fs::path& root) {
    std::error_code error;
    fs::remove_all(root, error);
}

// ---------------------------------------------------------------------------------------------
// Child processes.

struct ProcessResult {
    double seconds = 0;
    int status = -1;
    std::string output;
};

// Runs argv to its end with standard output captured (or sent to /dev/null) and times the
// whole process, from spawn to reaping.
ProcessResult runProcess(const std::vector<std::string>& args, bool capture) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            fail("pipe");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ProcessResult result;
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        fail("spawn " + args[0] + ": " + std::strerror(spawned));
    if (capture) {
        ::close(pipeFds[1]);
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<size_t>(n));
        ::close(pipeFds[0]);
    }
    ::waitpid(pid, &result.status, 0);
    result.seconds = secondsSince(start);
    if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0)
        fail(args[0] + " failed");
    return result;
}

std::string findPath() {
    for (const char* candidate : {"/usr/bin/find", "/bin/find"}) {
        if (::access(candidate, X_OK) == 0)
            return candidate;
    }
    fail("GNU find not found");
}

std::vector<std::string> findCommand(const fs::path& root, const std::vector<std::string>& masks,
                                     bool remove) {
    std::vector<std::string> args = {findPath(), root.string(), "-xdev", "-type", "f", "("};
    for (size_t i = 0; i < masks.size(); ++i) {
        if (i > 0)
            args.push_back("-o");
        args.insert(args.end(), {"-iname", masks[i]});
    }
    args.push_back(")");
    if (remove)
        args.push_back("-delete");
    else
        args.insert(args.end(), {"-printf", "%s %p\\n"});
    return args;
}

long countLines(const std::string& text) {
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

// ---------------------------------------------------------------------------------------------
// The program's side: the real window over a hermetic hive.

class QuietBoxes : public ui::MessageBoxes {
public:
    int shown = 0;
    void message(const QString&) override { ++shown; }
    bool warningQuestion(const QString&) override { return ++shown, false; }
    bool informationQuestion(const QString&) override { return ++shown, false; }
    void closeOpenQuestion() override {}
};

class CountingBeeper : public platform::Beeper {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

class NoShell : public platform::ShellOpener {
public:
    bool open(const std::string&) override { return false; }
};

// The window as the program's main builds it, with quiet desktop services. The non-empty
// parameter list keeps the About box away.
class Program {
public:
    Program()
        : services_{boxes, beeper, shell_, platform::DriveMap::load(), {QStringLiteral("-x")}},
          form_(services_) {
        form_.FormActivate();
        form_.show();
        QCoreApplication::processEvents();
    }
    app::TForm1& form() { return form_; }

    // Starts a pass and returns its time to the idle state.
    double runPass(int killMode) {
        const auto start = Clock::now();
        killMode == 0 ? form_.N2Click() : form_.N3Click();
        if (scan::RunningPass* pass = form_.runningPass()) {
            QEventLoop loop;
            // Connected after the window's own handler, so the window is idle when this runs.
            QObject::connect(pass, &scan::RunningPass::passEnded, &loop, &QEventLoop::quit);
            QObject::connect(pass, &QObject::destroyed, &loop, &QEventLoop::quit);
            while (form_.runningPass())
                loop.exec();
        }
        return secondsSince(start);
    }

    long hits() { return static_cast<long>(form_.passState().DriveTally['C' - 'A'].Files); }
    int reportRows() const {
        return form_.findChild<QTableView*>("StringGrid1")->model()->rowCount();
    }

    QuietBoxes boxes;
    CountingBeeper beeper;

private:
    NoShell shell_;
    ui::Services services_;
    app::TForm1 form_;
};

void setMasks(const std::vector<std::string>& masks) {
    settings::Settings store;
    std::vector<settings::MaskEntry> entries;
    for (const std::string& mask : masks)
        entries.push_back({mask, true});
    settings::writeMaskList(store, entries);
}

void prepareHive(const std::vector<std::string>& masks) {
    settings::Settings store;
    store.writeBool("", "C:", true);
    store.writeBool("", "SReport", true);
    store.writeBool("", "ConfirmEach", false);
    store.close();
    setMasks(masks);
}

int startApplication(int& argc, char** argv, const std::function<int()>& body) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app::ZirudaApplication application(argc, argv);
    return body();
}

long maxRssKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

size_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

long rssNowKb() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct MemoryFigures {
    long rssBefore = 0;    // resident set once the window is up, KiB
    long rssPeak = 0;      // highest resident set sampled during the pass, KiB
    long maxRssBefore = 0; // the kernel's high-water mark before and after the pass, KiB
    long maxRssAfter = 0;
    size_t heapBefore = 0; // bytes the allocator has handed out, all arenas
    size_t heapPeak = 0;
    long hits = 0;
    int rows = 0;
};

// The memory probe: a search pass in a process of its own (drive map, hive and platform come
// from the environment), sampled every 2 ms from the window's thread.
int childMemory(int argc, char** argv) {
    return startApplication(argc, argv, [] {
        Program program;
        MemoryFigures m;
        m.rssBefore = m.rssPeak = rssNowKb();
        m.maxRssBefore = maxRssKb();
        m.heapBefore = m.heapPeak = heapInUse();
        const auto sample = [&] {
            m.heapPeak = std::max(m.heapPeak, heapInUse());
            m.rssPeak = std::max(m.rssPeak, rssNowKb());
        };
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, sample);
        sampler.start(2);
        program.runPass(0);
        sampler.stop();
        sample();
        m.maxRssAfter = maxRssKb();
        m.hits = program.hits();
        m.rows = program.reportRows();
        std::printf("%ld %ld %ld %ld %zu %zu %ld %d\n", m.rssBefore, m.rssPeak, m.maxRssBefore,
                    m.maxRssAfter, m.heapBefore, m.heapPeak, m.hits, m.rows);
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// The driver.

struct Options {
    TreeShape shape;
    int reps = 5;
    int cleanReps = 3; // each needs three fresh copies of the tree
    fs::path parent;
    bool search = true;
    bool clean = true;
    bool memory = true;
    fs::path makeTree; // only build the tree there and set up the hive, for profiling
};

Options parseOptions(int argc, char** argv) {
    Options options;
    const char* tmp = std::getenv("TMPDIR");
    options.parent = tmp && *tmp == '/' ? tmp : "/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&] {
            if (i + 1 >= argc)
                fail("missing value after " + arg);
            return std::string(argv[++i]);
        };
        if (arg == "--files")
            options.shape.files = std::stol(value());
        else if (arg == "--folders")
            options.shape.folders = std::stol(value());
        else if (arg == "--junk")
            options.shape.junk = std::stol(value());
        else if (arg == "--seed")
            options.shape.seed = static_cast<uint32_t>(std::stoul(value()));
        else if (arg == "--reps")
            options.reps = std::max(1, std::stoi(value()));
        else if (arg == "--clean-reps")
            options.cleanReps = std::max(1, std::stoi(value()));
        else if (arg == "--dir")
            options.parent = value();
        else if (arg == "--make-tree")
            options.makeTree = value();
        else if (arg == "--no-search")
            options.search = false;
        else if (arg == "--no-clean")
            options.clean = false;
        else if (arg == "--no-memory")
            options.memory = false;
        else if (arg == "--help" || arg == "-h") {
            std::printf(
                "usage: bench_pass [--files N] [--folders N] [--junk N] [--seed N] "
                "[--reps N] [--clean-reps N] [--dir FOLDER] [--no-search] [--no-clean] "
                "[--no-memory]\n"
                "       bench_pass --make-tree FOLDER [--files N] [--folders N] [--junk N]\n"
                "           builds the tree only and writes the masks, the check mark of "
                "C: and the\n           switches into the hive of $XDG_CONFIG_HOME\n");
            std::exit(0);
        } else
            fail("unknown option " + arg);
    }
    return options;
}

// The private folder: hive, autostart folder, TMPDIR and HOME, and the trees.
class Workspace {
public:
    explicit Workspace(const fs::path& parent)
        : root_(parent / ("ziruda-bench-pass-" + std::to_string(::getpid()))) {
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "xdg" / "autostart");
        fs::create_directories(root_ / "tmp");
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root_ / "xdg").c_str(), 1);
        ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    }
    ~Workspace() { removeTree(root_); }
    const fs::path& root() const { return root_; }
    static void mapDrive(const fs::path& tree) {
        ::setenv("ZIRUDA_DRIVES", ("C=" + tree.string()).c_str(), 1);
    }

private:
    fs::path root_;
};

std::string selfPath() {
    return fs::read_symlink("/proc/self/exe").string();
}

void printTree(const char* label, const TreeStats& stats, double seconds) {
    std::printf("%s: %ld folders, %ld files (%ld junk, %ld hidden, %ld read-only), %ld links; "
                "built in %.1f s\n",
                label, stats.folders, stats.files, stats.junk, stats.hidden, stats.readOnly,
                stats.links, seconds);
}

void printRow(const char* what, double program, double find) {
    std::printf("  %-44s program %8.3f s   find %8.3f s   ratio %5.2f\n", what, program, find,
                find > 0 ? program / find : 0.0);
}

void printRuns(const std::vector<double>& program, const std::vector<double>& find) {
    std::printf("    program runs:");
    for (const double t : program)
        std::printf(" %.3f", t);
    std::printf("\n    find runs:   ");
    for (const double t : find)
        std::printf(" %.3f", t);
    std::printf("\n");
}

const std::vector<std::string> TwoMasks = {"*.bak", "*.tmp"};
const std::vector<std::string> TwentyMasks = {
    "*.bak", "*.tmp", "*.old", "*.chk", "*.gid", "*.syd", "*.$$$", "*.~mp", "*.wbk", "*.sik",
    "*.dmp", "*.err", "*.prv", "*.fts", "*.ftg", "*._mp", "*.xlk", "~*.*",  "*.sw?", "*.bk?"};

// a and b: search passes in this process's window against find -printf.
void benchSearch(const fs::path& tree, const Options& options, long expected) {
    Workspace::mapDrive(tree);
    Program program;
    for (const auto* masks : {&TwoMasks, &TwentyMasks}) {
        setMasks(*masks);
        const auto findArgs = findCommand(tree, *masks, false);
        // Warm-up of both, and the hit counts compared once.
        program.runPass(0);
        const long findHits = countLines(runProcess(findArgs, true).output);
        const long programHits = program.hits();
        std::printf("%zu masks: program %ld hits (%d report rows), find %ld hits, expected %ld\n",
                    masks->size(), programHits, program.reportRows(), findHits, expected);
        if (programHits != findHits)
            std::printf("  WARNING: the hit counts differ\n");
        std::vector<double> programTimes, findTimes;
        for (int rep = 0; rep < options.reps; ++rep) {
            programTimes.push_back(program.runPass(0));
            findTimes.push_back(runProcess(findArgs, false).seconds);
        }
        const std::string what =
            "search, " + std::to_string(masks->size()) + " masks (window, report followed)";
        printRow(what.c_str(), median(programTimes), median(findTimes));
        printRuns(programTimes, findTimes);
        std::fflush(stdout);
    }
    setMasks(TwoMasks);
}

// The program as installed next to this benchmark in the build tree.
fs::path zirudaPath() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "ziruda";
}

long junkLeft(const fs::path& root) {
    return countLines(runProcess(findCommand(root, TwoMasks, false), true).output);
}

// c: "ziruda -E" as a whole process against find -delete, each over a fresh copy of the tree,
// and the batch cleaning pass alone in this process's window over a third copy.
void benchClean(const Workspace& workspace, const Options& options, long expected) {
    const fs::path ziruda = zirudaPath();
    if (::access(ziruda.c_str(), X_OK) != 0) {
        std::printf("cleaning: %s not built, skipped\n", ziruda.c_str());
        return;
    }
    // The fixed cost: start-up, a pass over an empty drive, the window closing, exit.
    const fs::path empty = workspace.root() / "empty";
    fs::create_directories(empty);
    Workspace::mapDrive(empty);
    std::vector<double> startup;
    for (int rep = 0; rep < options.reps + 1; ++rep) {
        const double t = runProcess({ziruda.string(), "-E"}, false).seconds;
        if (rep > 0) // the first run brings the libraries into the cache
            startup.push_back(t);
    }
    const fs::path inApp = workspace.root() / "clean-window";
    fs::create_directories(inApp);
    Workspace::mapDrive(inApp);
    Program program;
    std::vector<double> programTimes, inAppTimes, findTimes, prepareTimes;
    for (int rep = 0; rep < options.cleanReps; ++rep) {
        const fs::path mine = workspace.root() / "clean-program";
        const fs::path theirs = workspace.root() / "clean-find";
        const auto prepareStart = Clock::now();
        buildTree(mine, options.shape);
        buildTree(theirs, options.shape);
        buildTree(inApp, options.shape);
        ::sync(); // no write-back of the fresh copies during the timed runs
        prepareTimes.push_back(secondsSince(prepareStart));
        const auto runProgram = [&] {
            Workspace::mapDrive(mine);
            programTimes.push_back(runProcess({ziruda.string(), "-E"}, false).seconds);
        };
        const auto runFind = [&] {
            findTimes.push_back(runProcess(findCommand(theirs, TwoMasks, true), false).seconds);
        };
        // Alternate which goes first, so that neither always runs in the other's wake.
        rep % 2 ? (runFind(), runProgram()) : (runProgram(), runFind());
        program.form().setBatchMode(true);
        inAppTimes.push_back(program.runPass(1));
        program.form().setBatchMode(false);
        const long deleted = program.hits();
        const long leftMine = junkLeft(mine), leftTheirs = junkLeft(theirs),
                   leftInApp = junkLeft(inApp);
        if (rep == 0 || deleted != expected || leftMine || leftTheirs || leftInApp)
            std::printf("clean run %d: in-window pass deleted %ld; junk left: ziruda -E %ld, find "
                        "%ld, in-window %ld\n",
                        rep + 1, deleted, leftMine, leftTheirs, leftInApp);
        removeTree(mine);
        removeTree(theirs);
        removeTree(inApp);
        fs::create_directories(inApp);
    }
    std::printf("  (fresh copies: %.1f s per run to build and sync, not timed)\n",
                median(prepareTimes));
    std::printf("  %-44s %8.3f s\n", "ziruda -E over an empty drive (start-up)", median(startup));
    std::printf("  %-44s %8.3f s\n", "batch cleaning pass alone, in the window",
                median(inAppTimes));
    printRow("batch cleaning: ziruda -E vs find -delete", median(programTimes), median(findTimes));
    std::printf("  %-44s program %8.3f s   find %8.3f s   ratio %5.2f\n",
                "  (window pass + start-up)", median(inAppTimes) + median(startup),
                median(findTimes), (median(inAppTimes) + median(startup)) / median(findTimes));
    printRuns(programTimes, findTimes);
    std::fflush(stdout);
}

// d: peak memory of a search pass in processes of their own, over the tree and over one twice
// as large with the same hits.
void benchMemory(const Workspace& workspace, const fs::path& tree, const Options& options) {
    TreeShape doubled = options.shape;
    doubled.folders *= 2;
    doubled.files *= 2;
    const fs::path big = workspace.root() / "tree-x2";
    const auto start = Clock::now();
    const TreeStats stats = buildTree(big, doubled);
    printTree("tree x2", stats, secondsSince(start));
    const std::string self = selfPath();
    for (const auto& [label, root] : {std::pair{"tree", tree}, std::pair{"tree x2", big}}) {
        Workspace::mapDrive(root);
        runProcess(findCommand(root, TwoMasks, false), false); // warm the cache
        const ProcessResult run = runProcess({self, "--child-memory"}, true);
        MemoryFigures m;
        std::sscanf(run.output.c_str(), "%ld %ld %ld %ld %zu %zu %ld %d", &m.rssBefore, &m.rssPeak,
                    &m.maxRssBefore, &m.maxRssAfter, &m.heapBefore, &m.heapPeak, &m.hits, &m.rows);
        std::printf("  %-8s %ld hits, %d report rows\n", label, m.hits, m.rows);
        std::printf("    resident set: %ld KiB with the window up, peak during the pass %ld KiB "
                    "(+%ld KiB); high-water mark %ld -> %ld KiB\n",
                    m.rssBefore, m.rssPeak, m.rssPeak - m.rssBefore, m.maxRssBefore, m.maxRssAfter);
        std::printf("    heap in use: %zu KiB before, peak %zu KiB (+%zu KiB)\n",
                    m.heapBefore / 1024, m.heapPeak / 1024, (m.heapPeak - m.heapBefore) / 1024);
    }
    removeTree(big);
    std::fflush(stdout);
}

int runBenchmark(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (!options.makeTree.empty()) {
        const auto start = Clock::now();
        const TreeStats stats = buildTree(options.makeTree, options.shape);
        printTree(options.makeTree.c_str(), stats, secondsSince(start));
        prepareHive(TwoMasks);
        return 0;
    }
    Workspace workspace(options.parent);
    std::printf("bench_pass: %s, %ld cores\n", workspace.root().c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
    const fs::path tree = workspace.root() / "tree";
    const auto start = Clock::now();
    const TreeStats stats = buildTree(tree, options.shape);
    printTree("tree", stats, secondsSince(start));
    Workspace::mapDrive(tree);
    prepareHive(TwoMasks);
    std::fflush(stdout);
    return startApplication(argc, argv, [&] {
        if (options.search)
            benchSearch(tree, options, stats.junk);
        if (options.clean)
            benchClean(workspace, options, stats.junk);
        if (options.memory)
            benchMemory(workspace, tree, options);
        return 0;
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--child-memory") == 0)
        return childMemory(argc, argv);
    return runBenchmark(argc, argv);
}
