// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Test fixtures: a private temporary folder per test with the environment pointed into it, so
// that no test touches the real settings, autostart folder, temporary folder or drives.

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Sets environment variables for its lifetime and restores the previous values afterwards.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    std::map<std::string, std::optional<std::string>> saved_;
    void remember(const std::string& name);
};

// A fresh folder (removed with everything in it at the end) holding:
//   config/      XDG_CONFIG_HOME (the hive lives in config/ziruda/, the user's autostart
//                folder is config/autostart/)
//   xdg/         XDG_CONFIG_DIRS, with the system autostart folder xdg/autostart/
//   tmp/         TMPDIR
//   drive/       ZIRUDA_DRIVES maps "C:" here
//   state/       XDG_STATE_HOME (the deletion journal goes to state/ziruda/)
class HermeticTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& root() const { return root_; }
    std::string configDir() const { return root_ + "/config"; }
    std::string autostartDir() const { return root_ + "/config/autostart"; }
    std::string systemAutostartDir() const { return root_ + "/xdg/autostart"; }
    std::string tmpDir() const { return root_ + "/tmp"; }
    std::string driveDir() const { return root_ + "/drive"; }
    std::string stateDir() const { return root_ + "/state"; }
    ScopedEnv& env() { return env_; }

private:
    std::string root_;
    ScopedEnv env_;
};

// Helpers for building fixture trees.
void writeFile(const std::string& path, const std::string& content = "x");
void makeDirs(const std::string& path);
bool exists(const std::string& path); // without following a final link
std::string readFile(const std::string& path);
// Every entry below `root` with its kind, permission bits, owner and content (a link's target),
// for checking byte for byte and mode for mode that a tree was left alone.
std::map<std::string, std::string> describeTree(const std::string& root);

// A file held open by a process of its own until the object goes, as a running program holds
// a file it works on.
class HeldOpenFile {
public:
    explicit HeldOpenFile(const std::string& path);
    ~HeldOpenFile();
    HeldOpenFile(const HeldOpenFile&) = delete;
    HeldOpenFile& operator=(const HeldOpenFile&) = delete;
    bool held() const { return held_; }

private:
    int pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// Runs fn in a forked child that has dropped root (to nobody) when the test runs as root, so
// that permission bits count; otherwise as this user. Returns fn's result, or -1 when the child
// crashed or could not be started. Only async-signal-safe-ish work belongs in fn: no gtest
// assertions, just compute and return a code.
int runUnprivileged(const std::function<int()>& fn);
// Runs fn in a forked child as this same user; the same rules for fn, the same result.
int runInChild(const std::function<int()>& fn);
// A child killed with SIGKILL part-way through its work, and the progress it reported.
struct KilledChild {
    bool killed = false;          // false: it ended by itself, or could not be started
    std::vector<int32_t> reports; // every mark it sent, those sent just before the kill too
};
// Forks a child that runs work(report), calling report(mark) to tell the parent how far it
// got, and then waits to be killed. The parent waits for the first `marks` marks, then for
// `delayMicros`, and kills the child: a crash at that moment of the work. Work that fails
// calls _exit with a code of its own.
KilledChild killPartWay(const std::function<void(const std::function<void(int32_t)>&)>& work,
                        size_t marks, long delayMicros);

// The uid/gid runUnprivileged switches to when root (65534 "nobody").
constexpr unsigned kNobody = 65534;

// What a program run to its end left behind.
struct ProcessResult {
    int status = -1; // the exit status, or -1 when it could not start or did not exit
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] searched on PATH unless it holds a slash) with this process's
// environment and `input` as its standard input, and waits for it; its output is collected
// through files in `captureDir`.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& captureDir,
                         const std::string& input = "");

// The full path of an installed program, or empty when none is on PATH.
std::string findProgram(const std::string& name);

} // namespace testsupport
