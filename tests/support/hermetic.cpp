// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tests/support/hermetic.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

ScopedEnv::~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void ScopedEnv::remember(const std::string& name) {
    if (saved_.count(name))
        return;
    const char* old = std::getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
}

void ScopedEnv::set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnv::unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
}

void HermeticTest::SetUp() {
    std::string base = fs::temp_directory_path().string() + "/ziruda-test-XXXXXX";
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    // The fixture's own folder is reachable by the unprivileged child as well.
    ::chmod(base.c_str(), 0755);
    root_ = fs::canonical(base).string();
    for (const char* sub : {"config/autostart", "xdg/autostart", "tmp", "drive"})
        fs::create_directories(root_ + "/" + sub);
    env_.set("XDG_CONFIG_HOME", configDir());
    env_.set("XDG_CONFIG_DIRS", root_ + "/xdg");
    env_.set("TMPDIR", tmpDir());
    env_.set("ZIRUDA_DRIVES", "C=" + driveDir());
    env_.set("HOME", root_);
    // Created on demand, as the journal creates it.
    env_.set("XDG_STATE_HOME", stateDir());
}

void HermeticTest::TearDown() {
    std::error_code ec;
    // Give back write permission first so that read-only fixtures can be removed.
    for (auto it = fs::recursive_directory_iterator(
             root_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0755);
    }
    fs::remove_all(root_, ec);
}

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

void makeDirs(const std::string& path) {
    fs::create_directories(path);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> describeTree(const std::string& root) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st;
        if (::lstat(it->path().c_str(), &st) != 0)
            continue;
        std::ostringstream text;
        text << std::oct << (st.st_mode & 07777) << std::dec << ' ' << st.st_uid << ' ';
        if (S_ISLNK(st.st_mode))
            text << "link " << fs::read_symlink(it->path(), ec).string();
        else if (S_ISDIR(st.st_mode))
            text << "folder";
        else
            text << "file " << readFile(it->path().string());
        tree[fs::relative(it->path(), root, ec).string()] = text.str();
    }
    return tree;
}

HeldOpenFile::HeldOpenFile(const std::string& path) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]); // so that the parent's close reaches us as end of file
        const int fd = ::open(path.c_str(), O_RDONLY);
        char byte = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1); // until told
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    held_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
}

HeldOpenFile::~HeldOpenFile() {
    if (release_ >= 0)
        ::close(release_);
    if (pid_ > 0)
        ::waitpid(pid_, nullptr, 0);
}

namespace {

int runForked(const std::function<int()>& fn, bool dropRoot) {
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (dropRoot && ::geteuid() == 0) {
            if (::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0)
                ::_exit(126);
        }
        ::_exit(fn() & 0xff);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& captureDir,
                         const std::string& input) {
    const std::string inPath = captureDir + "/stdin";
    const std::string outPath = captureDir + "/stdout";
    const std::string errPath = captureDir + "/stderr";
    writeFile(inPath, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (auto& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    ProcessResult result;
    const int spawned =
        posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

int runUnprivileged(const std::function<int()>& fn) {
    return runForked(fn, true);
}

int runInChild(const std::function<int()>& fn) {
    return runForked(fn, false);
}

namespace {

// Reads whole marks until `wanted` have arrived or the pipe ends.
void readMarks(int fd, size_t wanted, std::vector<int32_t>& marks) {
    int32_t mark = 0;
    while (marks.size() < wanted) {
        const ssize_t got = ::read(fd, &mark, sizeof mark);
        if (got == static_cast<ssize_t>(sizeof mark))
            marks.push_back(mark);
        else if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
}

} // namespace

KilledChild killPartWay(const std::function<void(const std::function<void(int32_t)>&)>& work,
                        size_t marks, long delayMicros) {
    KilledChild result;
    int fds[2];
    if (::pipe(fds) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        work([fd = fds[1]](int32_t mark) {
            if (::write(fd, &mark, sizeof mark) != static_cast<ssize_t>(sizeof mark))
                ::_exit(125);
        });
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    readMarks(fds[0], marks, result.reports);
    if (delayMicros > 0)
        ::usleep(static_cast<useconds_t>(delayMicros));
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    readMarks(fds[0], SIZE_MAX, result.reports);
    ::close(fds[0]);
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return result;
}

} // namespace testsupport
