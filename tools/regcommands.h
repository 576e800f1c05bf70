// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The operations of ziruda-reg against the registry store. Parsing of the command line and of
// .reg files lives elsewhere; these only open keys, read and write.

#include "tools/regargs.h"

#include <istream>
#include <ostream>

namespace regtool {

// Where a command talks to its user: what it shows goes to `out`, the answers to its questions
// come from `in`. When `in` is no terminal the answer read is shown after the question, so that
// the output reads as a dialogue.
struct Console {
    std::istream& in;
    std::ostream& out;
    bool inputIsTerminal = true;
};

// Runs one parsed command (not Verb::Help or Verb::Version). Throws ToolError for a missing key
// or value, a bad file, a refused question and any store failure.
void runCommand(const Command& command, Console& console);

} // namespace regtool
