// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The state of a search or cleaning pass. The window owns one for the life of the program and
// hands it to each pass: during a pass the worker owns it; the window touches it only before a
// pass starts and after it has ended. Counters are 64-bit: a 3 GiB file or 70,000 folders
// print their true values.

#include "engine/treewalk.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scan {

struct DriveTallyRecord {
    uint64_t Files = 0;
    uint64_t Folders = 0;
    int64_t Bytes = 0; // this drive's bytes and those of the drives walked before it
    bool operator==(const DriveTallyRecord&) const = default;
};

// How a pass runs, fixed when it starts.
struct PassMode {
    int KillMode = 0;       // 0 search, 1 clean
    bool BatchMode = false; // no report, no status line, no totals, no beep
    // Threads reading folders ahead of the walk; none reads each folder as it is entered.
    unsigned Readers = TreeWalk::DefaultReaders;
    // Slow reads of the walk's own among its last 64 that start them; 0 starts them at once.
    unsigned SlowReads = TreeWalk::DefaultSlowReads;
};

struct PassState {
    bool ConfirmKill = false;
    bool FollowReport = false;          // the pass's copy of "follow the report"; off in batch mode
    std::vector<std::string> MaskArray; // slots 1 … N; slot 0 unused; empty = unchecked mask
    char CurrentDrive = 0;
    std::string CurrentDir;
    std::string CurrentFile;
    int64_t FoundCount = 0;
    uint64_t DirCount = 0;
    int64_t TotalBytes = 0;
    std::array<DriveTallyRecord, 26> DriveTally{}; // indexed by letter - 'A'
};

// How a pass ended.
struct PassResult {
    enum class End { Completed, NotRun, Stopped } end = End::NotRun;
    uint64_t failures = 0; // files whose deletion failed
};

} // namespace scan
