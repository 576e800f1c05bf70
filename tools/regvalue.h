#pragma once
// Value types and data as the command line shows and takes them.

#include "platform/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regtool {

// "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD", "REG_NONE"; other types as their number.
std::string typeName(uint32_t type);
// The inverse for the types the tool can add (any case); empty for anything else.
std::optional<uint32_t> parseTypeName(std::string_view name);

// The data column of `query`: strings up to the first zero byte, a DWORD as 0x-hex, everything
// else (and a DWORD whose size is not 4) as upper-case hex digits.
std::string displayData(const platform::RegValue& value);

// The bytes `add` stores for /t TYPE /d TEXT. Throws ToolError for data the type cannot hold.
std::vector<uint8_t> encodeData(uint32_t type, std::string_view text);

// Text plus one terminating zero byte, as string values are stored.
std::vector<uint8_t> stringBytes(std::string_view text);
// The text of a string value: its bytes up to the first zero byte.
std::string stringText(const std::vector<uint8_t>& data);
// The value of a well-formed DWORD (exactly 4 little-endian bytes).
std::optional<uint32_t> dwordValue(const std::vector<uint8_t>& data);
std::vector<uint8_t> dwordBytes(uint32_t value);

// Value of one hex digit, or -1.
int hexDigit(char c);

} // namespace regtool
