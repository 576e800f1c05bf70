// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Speed of ziruda-reg's import and export of a large .reg file, each as a whole process.
//
// It writes a file of 20,000 values (by default) spread over 20 keys, in the UTF-16LE form the
// original editor writes, with strings, numbers, binary and expandable values, and times, in a
// fresh hive each time: the import of the whole file, then the export of the tree it made.
// Medians of several runs are printed with each run. Everything runs in a private folder under
// $TMPDIR: the user's own settings are never read or written.
//
// A driver of its own rather than a Google Benchmark suite: it times whole processes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The registry tool beside this program in the build tree.
std::string toolPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools/ziruda-reg")
        .string();
}

void appendUtf16(std::string& out, const std::string& ascii) {
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
}

std::string hexUtf16(const std::string& ascii) {
    std::string out;
    char buffer[8];
    for (const char c : ascii + '\0') {
        std::snprintf(buffer, sizeof buffer, "%s%02x,00", out.empty() ? "" : ",",
                      static_cast<unsigned char>(c));
        out += buffer;
    }
    return out;
}

std::string makeFile(int values, int keys) {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (int k = 0; k < keys; ++k) {
        text += "[HKEY_CURRENT_USER\\Software\\Bench\\Key" + std::to_string(k) + "]\r\n";
        for (int i = k; i < values; i += keys) {
            const std::string name = "\"value " + std::to_string(i) + "\"=";
            switch (i % 4) {
            case 0:
                text += name + "\"C:\\\\Program Files\\\\item " + std::to_string(i) + "\"\r\n";
                break;
            case 1:
                text += name + "dword:" + std::to_string(10000000 + i) + "\r\n";
                break;
            case 2:
                text += name + "hex:01,02,03,04,05,06,07,08\r\n";
                break;
            default:
                text += name + "hex(2):" + hexUtf16("%TEMP%\\x" + std::to_string(i)) + "\r\n";
            }
        }
        text += "\r\n";
    }
    std::string file = "\xFF\xFE";
    appendUtf16(file, text);
    return file;
}

// Runs the tool with its output thrown away; the time it took in milliseconds, -1 on failure.
double timed(const std::vector<std::string>& args) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double median(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void print(const char* what, const std::vector<double>& runs) {
    std::printf("%-8s median %8.1f ms  runs:", what, median(runs));
    for (const double ms : runs)
        std::printf(" %.1f", ms);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    int values = 20000;
    int reps = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--values")
            values = std::atoi(argv[i + 1]);
        else if (std::string(argv[i]) == "--reps")
            reps = std::atoi(argv[i + 1]);
    }
    std::string base = (fs::temp_directory_path() / "ziruda-bench-XXXXXX").string();
    if (!::mkdtemp(base.data()))
        return 1;
    const std::string tool = toolPath();
    const std::string file = base + "/big.reg";
    std::ofstream(file, std::ios::binary) << makeFile(values, 20);
    std::printf("%d values in 20 keys, %zu bytes, tool %s\n", values,
                static_cast<size_t>(fs::file_size(file)), tool.c_str());

    std::vector<double> imports, exports;
    for (int rep = 0; rep < reps; ++rep) {
        const std::string config = base + "/config" + std::to_string(rep);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("HOME", base.c_str(), 1);
        imports.push_back(timed({tool, "import", file}));
        exports.push_back(
            timed({tool, "export", "HKCU\\Software\\Bench", base + "/out.reg", "/y"}));
    }
    print("import", imports);
    print("export", exports);
    fs::remove_all(base);
    const bool failed = std::count(imports.begin(), imports.end(), -1.0) ||
                        std::count(exports.begin(), exports.end(), -1.0);
    return failed ? 1 : 0;
}
