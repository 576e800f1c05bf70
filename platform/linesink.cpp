// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/linesink.h"

#include "platform/fdio.h"

#include <string>
#include <unistd.h>

namespace platform {

LineSink standardError() {
    return [](std::string_view line) {
        std::string whole(line);
        whole += '\n';
        // A failure leaves nowhere to tell anyone.
        writeAll(STDERR_FILENO, whole);
    };
}

} // namespace platform
