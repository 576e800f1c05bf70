// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Desktop services the program reaches through small interfaces, so that tests can count
// beeps and record opened addresses. The desktop realisations live with the GUI code.

#include <string>

namespace platform {

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0; // the default system beep
};

class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // Opens a web or "mailto:" address with the user's default program; false on failure.
    virtual bool open(const std::string& address) = 0;
};

} // namespace platform
