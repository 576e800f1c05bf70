#pragma once
// Process-wide state of the search and cleaning pass, shared by the report, the walker, the
// pass, the purge and the command line.

#include <atomic>

namespace scan {

// Set by the batch switches: the report and the status line stay untouched.
inline std::atomic<bool> BatchMode{false};
// The running pass's copy of the "follow the report" setting; always off in batch mode.
inline std::atomic<bool> FollowReport{false};

} // namespace scan
