// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Whole-file reading and atomic writing for export and import.

#include <string>
#include <string_view>

namespace regtool {

// The file's bytes. Throws ToolError naming the file and the reason.
std::string readWholeFile(const std::string& path);

// Writes a temporary file next to `path` and renames it into place, so that a reader never
// sees half a file and a failed write leaves any old file as it was. Without `replace` an
// existing file is an error and is never overwritten, not even by a racing writer.
void writeFileAtomically(const std::string& path, std::string_view content, bool replace);

} // namespace regtool
