// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The one way the registry tool reports a failure: main() prints "ERROR: <message>" and exits 1.

#include <stdexcept>
#include <string>

namespace regtool {

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace regtool
