// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/linesink.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace platform {

LineSink standardError() {
    return [](std::string_view line) {
        std::string whole(line);
        whole += '\n';
        const char* next = whole.data();
        size_t left = whole.size();
        while (left > 0) {
            const ssize_t written = ::write(STDERR_FILENO, next, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return; // nowhere left to tell anyone
            next += written;
            left -= static_cast<size_t>(written);
        }
    };
}

} // namespace platform
