// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/blockdevice.h"

#include <fstream>
#include <string>

namespace platform {

bool blockDeviceRemovable(unsigned major, unsigned minor) {
    const std::string base =
        "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    // A partition carries no flag of its own; its disk does.
    for (const char* file : {"/removable", "/../removable"}) {
        std::ifstream in(base + file);
        char flag = 0;
        if (in >> flag)
            return flag == '1';
    }
    return false;
}

} // namespace platform
