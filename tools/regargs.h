// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The command line of ziruda-reg, parsed into one request; no store access here.

#include "tools/regkeypath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace regtool {

enum class Verb { Help, Version, Query, Add, Delete, Export, Import };

// Which values a command is about: /v NAME, /ve (the unnamed one), /va (all), or none given.
enum class ValueChoice { None, Named, Unnamed, All };

struct Command {
    Verb verb = Verb::Help;
    KeyPath key;
    ValueChoice value = ValueChoice::None;
    std::string valueName;            // with ValueChoice::Named
    uint32_t type = platform::REG_SZ; // /t, add only
    std::string data;                 // /d, add only ("" when absent)
    bool dataGiven = false;
    bool recurse = false;   // /s
    bool overwrite = false; // /y for export
    bool force = false;     // /f: delete a key or all its values without asking (add never asks)
    std::string file;       // export and import
};

// `args` without the program name. Options are case-insensitive and begin with "/" or "-";
// a word that is no known option is taken as a key or file, so that absolute paths like
// "/home/me/backup.reg" work. "/?", "-h" and "--help" anywhere ask for the usage, "--version"
// for the version. Throws ToolError for a malformed command line.
Command parseCommandLine(const std::vector<std::string>& args);

// What `ziruda-reg /?` prints.
const char* usageText();

} // namespace regtool
