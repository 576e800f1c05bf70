#pragma once
// Process-wide state of the search and cleaning pass, shared by the report, the walker, the
// pass, the purge and the command line. During a pass the worker owns it; the user-interface
// thread touches it only before a pass starts, in the stop command and when a pass has ended.
// Counters are 64-bit: a 3 GiB file or 70,000 folders print their true values.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace scan {

// Set by the batch switches: the report and the status line stay untouched.
inline std::atomic<bool> BatchMode{false};
// The running pass's copy of the "follow the report" setting; always off in batch mode.
inline std::atomic<bool> FollowReport{false};

struct DriveTallyRecord {
    uint64_t Files = 0;
    uint64_t Folders = 0;
    int64_t Bytes = 0; // this drive's bytes and those of the drives walked before it
    bool operator==(const DriveTallyRecord&) const = default;
};

struct PassState {
    int KillMode = 0; // 0 search, 1 clean
    bool ConfirmKill = false;
    std::vector<std::string> MaskArray; // slots 1 … N; slot 0 unused; empty = unchecked mask
    char CurrentDrive = 0;
    std::string CurrentDir;
    std::string CurrentFile;
    int64_t FoundCount = 0;
    uint64_t DirCount = 0;
    int64_t TotalBytes = 0;
    std::array<DriveTallyRecord, 26> DriveTally{}; // indexed by letter - 'A'
};

inline PassState Pass;

} // namespace scan
