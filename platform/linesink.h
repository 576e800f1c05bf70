// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Where notes for the user go when there is no window to show them in: one line at a time.

#include <functional>
#include <string_view>

namespace platform {

// Takes one line of text without its line break.
using LineSink = std::function<void(std::string_view line)>;

// Standard error. Each line goes out in one write, so that the lines of a worker thread and of
// the user-interface thread never interleave inside a line.
LineSink standardError();

} // namespace platform
