// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Directory search and wildcard matching on a folder of many files, against a plain readdir
// loop over the same folder as the floor.

#include "platform/dirsearch.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// One folder of `count` files (a tenth of them "*.bak"), made once per process.
class Fixture {
public:
    explicit Fixture(int count) {
        root_ = fs::temp_directory_path() / ("ziruda-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "dir");
        for (int i = 0; i < count; ++i) {
            const auto name = "file" + std::to_string(i) + (i % 10 == 0 ? ".bak" : ".dat");
            std::ofstream(root_ / "dir" / name) << 'x';
        }
        drives_.add('C', root_.string());
    }
    ~Fixture() { fs::remove_all(root_); }
    const platform::DriveMap& drives() const { return drives_; }
    std::string folder() const { return (root_ / "dir").string(); }

private:
    fs::path root_;
    platform::DriveMap drives_;
};

Fixture& fixture() {
    static Fixture f(20000);
    return f;
}

void BM_ReaddirFloor(benchmark::State& state) {
    for (auto _ : state) {
        DIR* dir = ::opendir(fixture().folder().c_str());
        int n = 0;
        while (::readdir(dir))
            ++n;
        ::closedir(dir);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}

void search(benchmark::State& state, const char* pattern, uint32_t mask,
            platform::SearchLimit limit) {
    for (auto _ : state) {
        platform::DirectorySearch search(fixture().drives(), pattern, mask, limit);
        platform::FindData entry;
        int n = 0;
        while (search.next(entry))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}

void BM_SearchMaskBak(benchmark::State& state) {
    search(state, "C:\\dir\\*.bak", 39, platform::SearchLimit::None);
}
void BM_SearchAllEntries(benchmark::State& state) {
    search(state, "C:\\dir\\*.*", 23, platform::SearchLimit::None);
}
void BM_SearchFoldersOnly(benchmark::State& state) {
    search(state, "C:\\dir\\*.*", 23, platform::SearchLimit::Directories);
}

void BM_WildcardAscii(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::wildcardMatch("*.bak", "some_long_file_name.backup"));
}
void BM_WildcardCyrillic(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::wildcardMatch("отчёт*.bak", "ОТЧЁТ за год.BAK"));
}

BENCHMARK(BM_ReaddirFloor);
BENCHMARK(BM_SearchMaskBak);
BENCHMARK(BM_SearchAllEntries);
BENCHMARK(BM_SearchFoldersOnly);
BENCHMARK(BM_WildcardAscii);
BENCHMARK(BM_WildcardCyrillic);

} // namespace

BENCHMARK_MAIN();
