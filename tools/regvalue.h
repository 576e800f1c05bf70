// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Value types and data as the command line shows and takes them.

#include "platform/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regtool {

// "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_MULTI_SZ", "REG_QWORD", "REG_NONE";
// other types as their number.
std::string typeName(uint32_t type);
// The inverse for the types the tool can add (any case); empty for anything else.
std::optional<uint32_t> parseTypeName(std::string_view name);

// The data column of `query`: strings up to the first zero byte, the strings of a REG_MULTI_SZ
// joined by "\0", a DWORD or QWORD as 0x-hex, everything else (and a DWORD or QWORD of
// another size) as upper-case hex digits.
std::string displayData(const platform::RegValue& value);

// The bytes `add` stores for /t TYPE /d TEXT: a REG_MULTI_SZ's strings are separated by "\0",
// numbers are decimal or 0x-hex. Throws ToolError for data the type cannot hold.
std::vector<uint8_t> encodeData(uint32_t type, std::string_view text);

// Text plus one terminating zero byte, as string values are stored.
std::vector<uint8_t> stringBytes(std::string_view text);
// The text of a string value: its bytes up to the first zero byte.
std::string stringText(const std::vector<uint8_t>& data);
// The value of a well-formed DWORD (exactly 4 little-endian bytes).
std::optional<uint32_t> dwordValue(const std::vector<uint8_t>& data);
std::vector<uint8_t> dwordBytes(uint32_t value);
// The same for a QWORD (exactly 8 bytes).
std::optional<uint64_t> qwordValue(const std::vector<uint8_t>& data);
std::vector<uint8_t> qwordBytes(uint64_t value);

// Value of one hex digit, or -1.
int hexDigit(char c);

} // namespace regtool
