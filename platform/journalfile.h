// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Whole lines in an append-only text file: a torn last line is cut off, and a write that cannot
// be finished is cut back to its last whole line.

#include <string_view>

namespace platform {

// Cuts the file back to just after its last line break when it does not end in one. 0 or an
// errno value.
int cutTornLastLine(int fd);

// Appends `lines` (whole lines) to `fd`, opened O_APPEND, writing on after a short write. When
// the system refuses the rest (a full disk, a size limit), the part of a line already written
// is truncated away, so the file again ends in a line break. 0 or the errno value of the
// failure.
int appendWholeLines(int fd, std::string_view lines);

} // namespace platform
