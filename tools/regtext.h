// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The .reg text format, written and read without touching the store:
//
//   Windows Registry Editor Version 5.00
//   <blank>
//   [HKEY_CURRENT_USER\Software\Key]
//   @="unnamed value"
//   "text"="C:\\path with \"quotes\""
//   "number"=dword:0000001f
//   "bytes"=hex:01,02,ab
//   "expandable"=hex(2):25,00,41,00,25,00,00,00
//   "big"=hex(b):01,00,00,00,00,00,00,00
//   <blank>
//
// Files are written in UTF-8. The string types in hex(N) form (1, 2 and 7) hold UTF-16LE text,
// as the original editor writes them; a string the quoted form cannot hold exactly (a line
// break, an inner zero, no terminating zero) is written that way too, and a value name's line
// breaks and zeros are written as "\n", "\r" and "\0". Every other type is kept as its bytes.
//
// Reading also knows UTF-8 with a byte-order mark, UTF-16LE with one, the older "REGEDIT4"
// header (whose hex(N) strings are single-byte text, kept as they are), "[-KEY]" (delete the
// key), "name"=- (delete the value), ";" comments, CRLF line ends and hex lists continued over
// several lines with a trailing backslash.

#include "platform/registry.h"
#include "tools/regkeypath.h"

#include <string>
#include <string_view>
#include <vector>

namespace regtool {

// The first line of every file, followed by a blank line.
std::string regFileHeader();

// One key's block: "[fullName]", its values in order, a blank line. Throws ToolError for a key
// name the format cannot carry (one holding a line break).
std::string regKeySection(const std::string& fullName,
                          const std::vector<platform::RegValue>& values);

struct ImportStep {
    enum Kind { OpenKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = OpenKey;
    int line = 0;
    KeyPath key;              // OpenKey and DeleteKey
    platform::RegValue value; // SetValue; DeleteValue uses only the name
};

// The whole file turned into steps, in file order; values belong to the OpenKey before them.
// Throws ToolError("line N: ...") naming the first line at fault, so that nothing is applied
// from a malformed file.
std::vector<ImportStep> parseRegFile(std::string_view content);

} // namespace regtool
