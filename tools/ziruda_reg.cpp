// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// ziruda-reg: query, add, delete, export and import registry keys from the command line.

#include "tools/regargs.h"
#include "tools/regcommands.h"
#include "tools/toolerror.h"
#include "ziruda/version.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cout << regtool::usageText();
        return 1;
    }
    try {
        const regtool::Command command = regtool::parseCommandLine(args);
        if (command.verb == regtool::Verb::Help) {
            std::cout << regtool::usageText();
            return 0;
        }
        if (command.verb == regtool::Verb::Version) {
            std::cout << "ziruda-reg " << ZIRUDA_VERSION << '\n';
            return 0;
        }
        regtool::Console console{std::cin, std::cout, ::isatty(STDIN_FILENO) == 1};
        regtool::runCommand(command, console);
        if (command.verb != regtool::Verb::Query)
            std::cout << "The operation completed successfully.\n";
        std::cout.flush();
        if (!std::cout)
            throw regtool::ToolError("cannot write to standard output");
        return 0;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "ERROR: " << error.what() << '\n';
        return 1;
    }
}
