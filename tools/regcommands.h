#pragma once
// The operations of ziruda-reg against the registry store. Parsing of the command line and of
// .reg files lives elsewhere; these only open keys, read and write.

#include "tools/regargs.h"

#include <ostream>

namespace regtool {

// Runs one parsed command (not Verb::Help), printing what it shows to `out`. Throws ToolError
// for a missing key or value, a bad file and any store failure.
void runCommand(const Command& command, std::ostream& out);

} // namespace regtool
