// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The desktop's beep and "open with the default program", behind the platform interfaces.

#include "platform/services.h"

namespace ui {

class DesktopBeeper : public platform::Beeper {
public:
    void beep() override;
};

class DesktopShellOpener : public platform::ShellOpener {
public:
    bool open(const std::string& address) override;
};

} // namespace ui
