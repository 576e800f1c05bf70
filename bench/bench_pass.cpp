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
#include "core/services.h"
#include "core/settingsstore.h"
#include "engine/pass.h"
#include "engine/passstate.h"
#include "engine/treewalk.h"
#include "gui/mainform.h"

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
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <malloc.h>
#include <memory>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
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

// JunkOnly puts back the junk of a tree built before with the same shape (after a cleaning
// pass), and nothing else: the same names, sizes, modes and folders as the first time.
enum class Build { Full, JunkOnly };

TreeStats buildTree(const fs::path& root, const TreeShape& shape, Build build = Build::Full) {
    const bool full = build == Build::Full;
    TreeStats stats;
    std::mt19937 rng(shape.seed);
    fs::create_directories(root);
    std::vector<std::string> paths(shape.folders + 1);
    paths[0] = root.string();
    for (long k = 1; k <= shape.folders; ++k) {
        paths[k] = paths[(k - 1) / FanOut] + "/" + folderName(k);
        if (full && ::mkdir(paths[k].c_str(), 0755) != 0)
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
            if (!full && !junk)
                continue;
            const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                    readOnly ? 0444 : 0644);
            if (fd < 0)
                fail("create " + paths[k] + "/" + name + ": " + std::strerror(errno));
            writeAll(fd, content.data(), size);
            ::close(fd);
            stats.readOnly += readOnly;
            ++stats.files;
        }
        if (!full) {
            ::close(dir);
            continue;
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
    long peakKb = 0; // the child's peak resident set, when watched
    long maxFds = 0; // the most descriptors it was seen holding, when watched
};

// What a child runs under besides its arguments, and what is watched while it runs.
struct ChildWatch {
    rlim_t maxFiles = 0;      // its RLIMIT_NOFILE; 0 leaves ours
    bool descriptors = false; // count /proc/PID/fd
    bool memory = false;      // its high-water mark of the resident set
};

// The soft limit on descriptors lowered for a child spawned meanwhile (it inherits it) and
// restored at the end of the scope. posix_spawn has no attribute for it.
class FileLimitForChild {
public:
    explicit FileLimitForChild(rlim_t limit) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        if (limit == 0)
            return;
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(limit, saved_.rlim_max);
        active_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~FileLimitForChild() {
        if (active_)
            ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    FileLimitForChild(const FileLimitForChild&) = delete;
    FileLimitForChild& operator=(const FileLimitForChild&) = delete;

private:
    rlimit saved_{};
    bool active_ = false;
};

// VmHWM of /proc/PID/status (or of "self"), KiB; 0 once the process is gone. It counts only
// the program's own memory: ru_maxrss would also count the spawning benchmark's, which the child
// shared until it ran the program (posix_spawn), and which the kernel takes over at exec.
long highWaterKb(const std::string& pid) {
    long kb = 0;
    if (FILE* status = std::fopen(("/proc/" + pid + "/status").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
                break;
        }
        std::fclose(status);
    }
    return kb;
}

long openDescriptors(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    long count = 0;
    while (const dirent* entry = ::readdir(dir))
        count += entry->d_name[0] != '.';
    ::closedir(dir);
    return count;
}

// Runs argv to its end with standard output captured (or sent to /dev/null) and times the
// whole process, from spawn to reaping.
ProcessResult runProcess(const std::vector<std::string>& args, bool capture,
                         const ChildWatch& watch = {}) {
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
    int spawned = 0;
    {
        const FileLimitForChild limit(watch.maxFiles);
        spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    }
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
    if (watch.descriptors || watch.memory) {
        while (::waitpid(pid, &result.status, WNOHANG) == 0) {
            if (watch.descriptors)
                result.maxFds = std::max(result.maxFds, openDescriptors(pid));
            if (watch.memory)
                result.peakKb = std::max(result.peakKb, highWaterKb(std::to_string(pid)));
            ::usleep(500);
        }
    } else {
        ::waitpid(pid, &result.status, 0);
    }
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
    return highWaterKb("self");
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

const std::vector<std::string> TwoMasks = {"*.bak", "*.tmp"};
// Masks of common junk that this tree does not hold.
const std::vector<std::string> NoHitMasks = {"*.old", "*.chk"};
const std::vector<std::string> TwentyMasks = {
    "*.bak", "*.tmp", "*.old", "*.chk", "*.gid", "*.syd", "*.$$$", "*.~mp", "*.wbk", "*.sik",
    "*.dmp", "*.err", "*.prv", "*.fts", "*.ftg", "*._mp", "*.xlk", "~*.*",  "*.sw?", "*.bk?"};

struct Options {
    TreeShape shape;
    int reps = 5;
    int cleanReps = 3; // each needs three fresh copies of the tree
    fs::path parent;
    bool search = true;
    bool clean = true;
    bool memory = true;
    bool floor = true;        // e and f: against the minimal walker
    bool deep = true;         // g: the deep tree
    bool cold = true;         // h: with the page cache dropped before each run
    bool readerSweep = false; // h: the walk alone with 0 to 32 readers
    long depth = 5000;
    fs::path makeTree; // only build the tree there and set up the hive, for profiling
    std::vector<std::string> masks = TwoMasks; // written to that hive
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
        else if (arg == "--masks") {
            options.masks.clear();
            std::stringstream list(value());
            for (std::string mask; std::getline(list, mask, ',');)
                options.masks.push_back(mask);
        } else if (arg == "--no-search")
            options.search = false;
        else if (arg == "--no-clean")
            options.clean = false;
        else if (arg == "--no-memory")
            options.memory = false;
        else if (arg == "--no-floor")
            options.floor = false;
        else if (arg == "--no-deep")
            options.deep = false;
        else if (arg == "--no-cold")
            options.cold = false;
        else if (arg == "--readers")
            options.readerSweep = true;
        else if (arg == "--cold-only")
            options.search = options.clean = options.memory = options.floor = options.deep = false;
        else if (arg == "--depth")
            options.depth = std::max(1L, std::stol(value()));
        else if (arg == "--help" || arg == "-h") {
            std::printf("usage: bench_pass [--files N] [--folders N] [--junk N] [--seed N] "
                        "[--reps N] [--clean-reps N] [--dir FOLDER] [--no-search] [--no-clean] "
                        "[--no-memory] [--no-floor] [--no-deep] [--no-cold] [--cold-only] "
                        "[--depth N]\n"
                        "       bench_pass --make-tree FOLDER [--files N] [--folders N] [--junk N] "
                        "[--masks '*.bak,*.tmp']\n"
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
    // Points C: at `tree`. A check mark belongs to the folder it was made for, so a checked C:
    // is checked again for the new folder, as the user would in the window.
    static void mapDrive(const fs::path& tree) {
        ::setenv("ZIRUDA_DRIVES", ("C=" + tree.string()).c_str(), 1);
        settings::Settings store;
        if (store.readBool("", "C:", false))
            store.writeText("", "C:Folder", fs::canonical(tree).string());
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

void printRow(const char* what, double program, double other, const char* otherName = "find") {
    std::printf("  %-44s program %8.3f s   %s %8.3f s   ratio %5.2f\n", what, program, otherName,
                other, other > 0 ? program / other : 0.0);
}

void printRuns(const std::vector<double>& program, const std::vector<double>& other,
               const char* otherName = "find") {
    std::printf("    program runs:");
    for (const double t : program)
        std::printf(" %.3f", t);
    std::printf("\n    %-13s", (std::string(otherName) + " runs:").c_str());
    for (const double t : other)
        std::printf(" %.3f", t);
    std::printf("\n");
}

void printTarget(double ratio, double target) {
    std::printf("    ratio %.2f, target <= %.2f: %s\n", ratio, target,
                ratio <= target ? "met" : "MISSED");
}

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

// The minimal walker built next to this benchmark, and what it counted.
fs::path floorPath() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "minwalk";
}

std::vector<std::string> floorCommand(const fs::path& root, const std::vector<std::string>& masks,
                                      bool remove) {
    std::vector<std::string> args = {floorPath().string()};
    if (remove)
        args.push_back("--delete");
    args.push_back(root.string());
    args.insert(args.end(), masks.begin(), masks.end());
    return args;
}

struct FloorCount {
    long hits = -1;
    long bytes = 0;
    long deleted = 0;
    long folders = 0;
};

FloorCount runFloor(const fs::path& root, const std::vector<std::string>& masks, bool remove,
                    double* seconds = nullptr) {
    const ProcessResult run = runProcess(floorCommand(root, masks, remove), true);
    FloorCount count;
    if (std::sscanf(run.output.c_str(), "%ld %ld %ld %ld", &count.hits, &count.bytes,
                    &count.deleted, &count.folders) != 4)
        fail("minwalk printed nothing usable");
    if (seconds)
        *seconds = run.seconds;
    return count;
}

// The fixed cost of "ziruda -E": start-up, a pass over an empty drive, the window closing,
// exit. Leaves the drive map pointing at the empty folder.
std::vector<double> startupTimes(const Workspace& workspace, const Options& options) {
    const fs::path empty = workspace.root() / "empty";
    fs::create_directories(empty);
    Workspace::mapDrive(empty);
    std::vector<double> times;
    for (int rep = 0; rep < options.reps + 1; ++rep) {
        const double t = runProcess({zirudaPath().string(), "-E"}, false).seconds;
        if (rep > 0) // the first run brings the libraries into the cache
            times.push_back(t);
    }
    return times;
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
    const std::vector<double> startup = startupTimes(workspace, options);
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
        // Its content only: the window's drive map took the root folder's identity, and a new
        // folder in its place would be refused as a drive root traded for another.
        for (const auto& entry : fs::directory_iterator(inApp))
            removeTree(entry.path());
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
        // Whole processes over the same tree, with masks that find nothing so that the tree
        // stays as it is.
        setMasks(NoHitMasks);
        const ChildWatch peak{0, false, true};
        const long programPeak = runProcess({zirudaPath().string(), "-E"}, false, peak).peakKb;
        const long floorPeak =
            runProcess(floorCommand(root, NoHitMasks, false), false, peak).peakKb;
        setMasks(TwoMasks);
        std::printf("    peak resident set of the whole process: ziruda -E %ld KiB, minimal walker "
                    "%ld KiB\n",
                    programPeak, floorPeak);
    }
    removeTree(big);
    std::fflush(stdout);
}

// e: "ziruda -E" as a whole process with two masks that find nothing, against the minimal
// walker with the same masks, over the same tree with a warm cache.
void benchFloorSearch(const Workspace& workspace, const fs::path& tree, const Options& options) {
    const std::vector<double> startup = startupTimes(workspace, options);
    Workspace::mapDrive(tree);
    setMasks(NoHitMasks);
    const std::vector<std::string> program = {zirudaPath().string(), "-E"};
    runProcess(program, false);
    const FloorCount count = runFloor(tree, NoHitMasks, false);
    std::printf("e. masks %s %s: minimal walker %ld hits in %ld folders\n", NoHitMasks[0].c_str(),
                NoHitMasks[1].c_str(), count.hits, count.folders);
    std::vector<double> programTimes, floorTimes;
    for (int rep = 0; rep < options.reps; ++rep) {
        const auto runProgram = [&] { programTimes.push_back(runProcess(program, false).seconds); };
        const auto runWalker = [&] {
            floorTimes.push_back(runProcess(floorCommand(tree, NoHitMasks, false), false).seconds);
        };
        rep % 2 ? (runWalker(), runProgram()) : (runProgram(), runWalker());
    }
    setMasks(TwoMasks);
    const double programMedian = median(programTimes), floorMedian = median(floorTimes);
    std::printf("  %-44s %8.3f s\n", "ziruda -E over an empty drive (start-up)", median(startup));
    printRow("ziruda -E, no hits, vs minimal walker", programMedian, floorMedian, "walker");
    std::printf("  %-44s program %8.3f s\n", "  (less the start-up)",
                programMedian - median(startup));
    printRuns(programTimes, floorTimes, "walker");
    printTarget(programMedian / floorMedian, 1.0);
    std::fflush(stdout);
}

// f: "ziruda -E" cleaning the junk of one tree against the minimal walker unlinking the same
// files. Both work on the same tree: before each timed run the junk is put back as it was and
// everything is written out, so each side finds the same folders in the cache and the same
// files to delete.
void benchFloorClean(const Workspace& workspace, const Options& options) {
    const fs::path tree = workspace.root() / "clean-floor";
    const auto start = Clock::now();
    const TreeStats stats = buildTree(tree, options.shape);
    ::sync();
    printTree("f. tree for cleaning", stats, secondsSince(start));
    Workspace::mapDrive(tree);
    setMasks(TwoMasks);
    const long before = runFloor(tree, TwoMasks, false).hits; // and the cache warmed
    const std::vector<std::string> program = {zirudaPath().string(), "-E"};
    std::vector<double> programTimes, floorTimes, unjournalledTimes;
    long programLeft = 0, floorDeleted = 0, floorLeft = 0, journalLines = 0;
    const auto putJunkBack = [&] {
        buildTree(tree, options.shape, Build::JunkOnly);
        ::sync();
    };
    // The journal writes a line before every deletion. Its cost shows against the same run
    // with the journal off: its state folder would have to be made below a regular file.
    const fs::path state = workspace.root() / "state";
    const fs::path noState = workspace.root() / "not-a-folder";
    std::ofstream(noState).put('\n');
    for (int rep = 0; rep < options.reps; ++rep) {
        const auto runProgram = [&] {
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            programTimes.push_back(runProcess(program, false).seconds);
            programLeft += runFloor(tree, TwoMasks, false).hits;
            std::ifstream journal(state / "ziruda" / "journal.tsv");
            journalLines += std::count(std::istreambuf_iterator<char>(journal),
                                       std::istreambuf_iterator<char>(), '\n');
            removeTree(state);
            putJunkBack();
            ::setenv("XDG_STATE_HOME", (noState / "state").c_str(), 1);
            unjournalledTimes.push_back(runProcess(program, false).seconds);
            programLeft += runFloor(tree, TwoMasks, false).hits;
            putJunkBack();
        };
        const auto runWalker = [&] {
            double seconds = 0;
            floorDeleted += runFloor(tree, TwoMasks, true, &seconds).deleted;
            floorTimes.push_back(seconds);
            floorLeft += runFloor(tree, TwoMasks, false).hits;
            putJunkBack();
        };
        rep % 2 ? (runWalker(), runProgram()) : (runProgram(), runWalker());
    }
    std::printf("  %ld junk files in the tree; over %d runs each, junk left after ziruda -E: %ld; "
                "the walker deleted %ld, left %ld\n",
                before, options.reps, programLeft, floorDeleted, floorLeft);
    const double programMedian = median(programTimes), floorMedian = median(floorTimes);
    printRow("cleaning: ziruda -E vs walker with unlinkat", programMedian, floorMedian, "walker");
    printRuns(programTimes, floorTimes, "walker");
    // Where junk is dense the cost of each deletion's checks and journal lines shows most.
    const bool dense = options.shape.junk * 2 >= options.shape.files;
    printTarget(programMedian / floorMedian, dense ? 1.5 : 1.25);
    std::printf("  journal lines per run: %ld\n", journalLines / options.reps);
    printRow("cleaning: ziruda -E with its journal vs with the journal off", programMedian,
             median(unjournalledTimes), "journal off");
    printRuns(programTimes, unjournalledTimes, "journal off");
    ::unsetenv("XDG_STATE_HOME");
    removeTree(tree);
    std::fflush(stdout);
}

// g: a chain of folders far deeper than PATH_MAX allows to name, built and taken down through
// descriptors only.
class DeepTree {
public:
    DeepTree(fs::path root, long depth) : root_(std::move(root)), depth_(depth) {
        for (const long d :
             {1L, 2L, 63L, 64L, 65L, 66L, 130L, 500L, 1000L, 2500L, 4000L, depth_ - 1, depth_}) {
            if (d >= 1 && d <= depth_ && (junkDepths_.empty() || junkDepths_.back() < d))
                junkDepths_.push_back(d);
        }
        for (const long d : {3L, 64L, 1000L, depth_ / 2}) {
            if (d >= 1 && d <= depth_ && (sideDepths_.empty() || sideDepths_.back() < d))
                sideDepths_.push_back(d);
        }
    }

    // Folder names of 255 bytes, the most a name may have.
    static std::string folderName(long d) {
        std::string name = "level" + std::to_string(d) + "_";
        name.resize(255, static_cast<char>('a' + d % 26));
        return name;
    }
    static std::string junkName(long d) {
        return "junk_" + std::to_string(d) + "." + JunkExtensions[d % JunkExtensions.size()];
    }
    static std::string longJunkName(long d) {
        std::string name = "long_" + std::to_string(d) + "_";
        name.resize(251, 'q');
        return name + ".Tmp";
    }

    long junk() const { return 2 * static_cast<long>(junkDepths_.size() + sideDepths_.size()); }

    void build() const {
        fs::create_directories(root_);
        int fd = openFolder(AT_FDCWD, root_.c_str());
        for (long d = 1; d <= depth_; ++d) {
            const std::string name = folderName(d);
            if (::mkdirat(fd, name.c_str(), 0755) != 0)
                fail("mkdirat at depth " + std::to_string(d) + ": " + std::strerror(errno));
            const int child = openFolder(fd, name.c_str());
            ::close(fd);
            fd = child;
            if (isJunkDepth(d)) {
                for (const std::string& file : {junkName(d), longJunkName(d), keepName(d)})
                    createFile(fd, file);
            }
            if (isSideDepth(d)) {
                if (::mkdirat(fd, "side", 0755) != 0)
                    fail("mkdirat side");
                const int side = openFolder(fd, "side");
                for (const std::string& file : {junkName(d), longJunkName(d), keepName(d)})
                    createFile(side, file);
                ::close(side);
            }
        }
        ::close(fd);
    }

    struct Check {
        long junkLeft = 0;
        long keptMissing = 0;
    };

    // Walks down the chain, counts the junk left and the other files gone, and with `remove`
    // takes the whole tree down on the way back up.
    Check checkAndRemove(bool remove) const {
        Check check;
        int fd = openFolder(AT_FDCWD, root_.c_str());
        for (long d = 1; d <= depth_; ++d) {
            const int child = openFolder(fd, folderName(d).c_str());
            ::close(fd);
            fd = child;
            if (isJunkDepth(d))
                count(fd, d, check);
            if (isSideDepth(d)) {
                const int side = openFolder(fd, "side");
                count(side, d, check);
                ::close(side);
            }
        }
        // Back up through "..", one descriptor at a time.
        for (long d = depth_; remove && d >= 1; --d) {
            const int side = ::openat(fd, "side", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            for (const std::string& file : {junkName(d), longJunkName(d), keepName(d)}) {
                ::unlinkat(fd, file.c_str(), 0);
                if (side >= 0)
                    ::unlinkat(side, file.c_str(), 0);
            }
            if (side >= 0) {
                ::close(side);
                ::unlinkat(fd, "side", AT_REMOVEDIR);
            }
            const int up = openFolder(fd, "..");
            ::close(fd);
            fd = up;
            if (::unlinkat(fd, folderName(d).c_str(), AT_REMOVEDIR) != 0)
                fail("rmdir at depth " + std::to_string(d) + ": " + std::strerror(errno));
        }
        ::close(fd);
        if (remove)
            removeTree(root_);
        return check;
    }

private:
    static std::string keepName(long d) { return "keep_" + std::to_string(d) + ".txt"; }
    bool isJunkDepth(long d) const {
        return std::binary_search(junkDepths_.begin(), junkDepths_.end(), d);
    }
    bool isSideDepth(long d) const {
        return std::binary_search(sideDepths_.begin(), sideDepths_.end(), d);
    }
    static int openFolder(int parent, const char* name) {
        const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            fail(std::string("open folder: ") + std::strerror(errno));
        return fd;
    }
    static void createFile(int dir, const std::string& name) {
        const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            fail("create " + name + ": " + std::strerror(errno));
        writeAll(fd, "junk\n", 5);
        ::close(fd);
    }
    static bool exists(int dir, const std::string& name) {
        return ::faccessat(dir, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0;
    }
    static void count(int dir, long d, Check& check) {
        check.junkLeft += exists(dir, junkName(d)) + exists(dir, longJunkName(d));
        check.keptMissing += !exists(dir, keepName(d));
    }

    fs::path root_;
    long depth_;
    std::vector<long> junkDepths_;
    std::vector<long> sideDepths_;
};

void benchDeep(const Workspace& workspace, const Options& options) {
    constexpr rlim_t kFileLimit = 256;
    const DeepTree deep(workspace.root() / "deep", options.depth);
    const auto start = Clock::now();
    deep.build();
    std::printf("g. deep tree: %ld levels of 255-byte folder names, %ld junk files at several "
                "depths; built in %.1f s\n",
                options.depth, deep.junk(), secondsSince(start));
    Workspace::mapDrive(workspace.root() / "deep");
    setMasks(TwoMasks);
    const ProcessResult run =
        runProcess({zirudaPath().string(), "-E"}, false, ChildWatch{kFileLimit, true, false});
    const DeepTree::Check check = deep.checkAndRemove(true);
    std::printf("  ziruda -E under RLIMIT_NOFILE %lu: %.3f s, exit status %d, at most %ld "
                "descriptors open; junk left %ld of %ld, other files missing %ld\n",
                static_cast<unsigned long>(kFileLimit), run.seconds, WEXITSTATUS(run.status),
                run.maxFds, check.junkLeft, deep.junk(), check.keptMissing);
    std::fflush(stdout);
}

// A program found on PATH, or empty.
std::string onPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Writes out what is dirty and drops the page cache, the dentries and the inodes; false when
// this process may not.
bool dropCaches() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool dropped = ::write(fd, "3", 1) == 1;
    ::close(fd);
    return dropped;
}

// h: "ziruda -E" with masks that find nothing, the minimal walker, and fd at its default
// number of threads and with 8, over the same tree, each run after the page cache was dropped
// (as root; otherwise warm, and said so). After the drop each tool first runs over an empty
// folder, so that its program and libraries are read back and the timed run waits on the
// tree alone.
void benchCold(const Workspace& workspace, const fs::path& tree, const Options& options) {
    const fs::path empty = workspace.root() / "empty";
    fs::create_directories(empty);
    struct Tool {
        std::string name;
        std::vector<std::string> args; // "%ROOT%" stands for the folder walked
        bool mapsDrive = false;        // reads its folder from ZIRUDA_DRIVES
        std::vector<double> times;
    };
    std::vector<Tool> tools = {{"ziruda -E", {zirudaPath().string(), "-E"}, true, {}},
                               {"minwalk", floorCommand("%ROOT%", NoHitMasks, false), false, {}}};
    const std::string fd = onPath("fdfind").empty() ? onPath("fd") : onPath("fdfind");
    // Unrestricted (hidden files, no ignore files), one file system, names matched without
    // regard to case, as the program matches.
    const std::vector<std::string> fdArgs = {
        fd, "-u", "-i", "--one-file-system", "\\.(old|chk)$", "%ROOT%"};
    if (fd.empty()) {
        std::printf("h. fdfind (Debian package fd-find) is not installed: left out\n");
    } else {
        tools.push_back({"fdfind", fdArgs, false, {}});
        std::vector<std::string> eight = fdArgs;
        eight.insert(eight.begin() + 1, {"-j", "8"});
        tools.push_back({"fdfind -j8", eight, false, {}});
    }
    if (options.readerSweep) {
        for (const unsigned readers : {0u, 2u, 4u, 8u, 16u, 32u})
            tools.push_back({"walk, " + std::to_string(readers) + " readers",
                             {selfPath(), "--child-walk", std::to_string(readers), "%ROOT%"},
                             false,
                             {}});
        // As a pass runs them: started once the walk's own reads turn out slow.
        tools.push_back({"walk, 8 readers once slow",
                         {selfPath(), "--child-walk", "8", "%ROOT%",
                          std::to_string(scan::TreeWalk::DefaultSlowReads)},
                         false,
                         {}});
    }
    const auto command = [](const Tool& tool, const fs::path& root) {
        std::vector<std::string> args = tool.args;
        for (std::string& arg : args)
            if (arg == "%ROOT%")
                arg = root.string();
        if (tool.mapsDrive)
            Workspace::mapDrive(root);
        return args;
    };
    setMasks(NoHitMasks);
    const bool cold = dropCaches();
    std::printf("h. %s: ", cold ? "cold, the page cache dropped before every run"
                                : "the page cache cannot be dropped by this user; measured WARM");
    std::printf("%d runs of each, the order turned each time\n", options.reps);
    if (!cold) {
        for (const Tool& tool : tools)
            runProcess(command(tool, tree), false);
    }
    for (int rep = 0; rep < options.reps; ++rep) {
        for (size_t i = 0; i < tools.size(); ++i) {
            Tool& tool = tools[(i + static_cast<size_t>(rep)) % tools.size()];
            if (cold) {
                dropCaches();
                runProcess(command(tool, empty), false);
            }
            tool.times.push_back(runProcess(command(tool, tree), false).seconds);
        }
    }
    setMasks(TwoMasks);
    const double reference = fd.empty() ? 0 : median(tools[3].times);
    for (const Tool& tool : tools) {
        double mean = 0;
        for (const double t : tool.times)
            mean += t / static_cast<double>(tool.times.size());
        std::printf("  %-12s median %6.3f s  mean %6.3f s", tool.name.c_str(), median(tool.times),
                    mean);
        if (reference > 0)
            std::printf("  x fdfind -j8 %5.2f", median(tool.times) / reference);
        std::printf("   runs:");
        for (const double t : tool.times)
            std::printf(" %.3f", t);
        std::printf("\n");
    }
    if (reference > 0)
        printTarget(median(tools[0].times) / reference, 1.0);
    std::fflush(stdout);
}

// What the figures were taken on: processor, memory, kernel and the file system of the trees.
void printMachine(const fs::path& root) {
    std::string cpu = "?";
    std::string line;
    if (FILE* info = std::fopen("/proc/cpuinfo", "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, info)) {
            line = buffer;
            if (line.rfind("model name", 0) == 0) {
                cpu = line.substr(line.find(':') + 2);
                cpu.pop_back();
                break;
            }
        }
        std::fclose(info);
    }
    utsname system{};
    ::uname(&system);
    struct statfs fs {};
    ::statfs(root.c_str(), &fs);
    std::printf("bench_pass: %s\n  %ld cores of %s, %ld MiB, Linux %s, file system 0x%lx%s\n",
                root.c_str(), ::sysconf(_SC_NPROCESSORS_ONLN), cpu.c_str(),
                ::sysconf(_SC_PHYS_PAGES) / 1024 * (::sysconf(_SC_PAGESIZE) / 1024), system.release,
                static_cast<unsigned long>(fs.f_type), fs.f_type == 0xEF53 ? " (ext2/3/4)" : "");
}

int runBenchmark(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (!options.makeTree.empty()) {
        const auto start = Clock::now();
        const TreeStats stats = buildTree(options.makeTree, options.shape);
        printTree(options.makeTree.c_str(), stats, secondsSince(start));
        prepareHive(options.masks);
        return 0;
    }
    Workspace workspace(options.parent);
    printMachine(workspace.root());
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
        if (options.floor) {
            benchFloorSearch(workspace, tree, options);
            benchFloorClean(workspace, options);
        }
        if (options.deep)
            benchDeep(workspace, options);
        if (options.cold)
            benchCold(workspace, tree, options);
        return 0;
    });
}

} // namespace

// The engine's tree walk alone, with `readers` threads reading ahead (started at once, or after
// `slowReads` slow reads of the walk's own) and a visitor that only counts: what the choice of
// the number of readers is made on.
int childWalk(unsigned readers, unsigned slowReads, const char* root) {
    class Counter : public scan::TreeWalk::Visitor {
    public:
        long entries = 0, folders = 0;
        void files(const std::string&, platform::FolderListing& listing) override {
            entries += static_cast<long>(listing.entries().size());
        }
        void entering(const std::string&) override { ++folders; }
        void left(int, const std::string&) override {}
    } counter;
    scan::TreeWalk::walk(platform::fsutil::UniqueFd(::open(root, O_RDONLY | O_DIRECTORY)), "C:\\",
                         counter, scan::TreeWalk::ReadAheadPlan{readers, slowReads});
    std::printf("%ld %ld\n", counter.entries, counter.folders);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--child-memory") == 0)
        return childMemory(argc, argv);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--child-walk") == 0)
        return childWalk(static_cast<unsigned>(std::stoul(argv[2])),
                         argc == 5 ? static_cast<unsigned>(std::stoul(argv[4])) : 0, argv[3]);
    return runBenchmark(argc, argv);
}
