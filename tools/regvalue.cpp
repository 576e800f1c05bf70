// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tools/regvalue.h"

#include "tools/regkeypath.h"
#include "tools/toolerror.h"

#include <cstdint>
#include <cstdio>

namespace regtool {

using namespace platform;

namespace {

struct TypeEntry {
    uint32_t type;
    const char* name;
};

constexpr TypeEntry kTypes[] = {
    {REG_NONE, "REG_NONE"},     {REG_SZ, "REG_SZ"},       {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
    {REG_BINARY, "REG_BINARY"}, {REG_DWORD, "REG_DWORD"}, {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
};

// How `add` and `query` write the boundary between the strings of a REG_MULTI_SZ.
constexpr std::string_view kMultiSeparator = "\\0";

std::string upperHex(const std::vector<uint8_t>& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t byte : data) {
        out += digits[byte >> 4];
        out += digits[byte & 0xf];
    }
    return out;
}

// Decimal or 0x-hex, unsigned, no larger than `maximum`.
uint64_t parseNumber(std::string_view text, uint64_t maximum, const char* type) {
    uint64_t value = 0;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = hex ? text.substr(2) : text;
    if (digits.empty())
        throw ToolError(std::string("invalid ") + type + " data: \"" + std::string(text) + "\"");
    const uint64_t base = hex ? 16 : 10;
    for (char c : digits) {
        const int d = hex ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0)
            throw ToolError(std::string("invalid ") + type + " data: \"" + std::string(text) +
                            "\"");
        if (value > (maximum - static_cast<uint64_t>(d)) / base)
            throw ToolError(std::string(type) + " data out of range: " + std::string(text));
        value = value * base + static_cast<uint64_t>(d);
    }
    return value;
}

// "a\0b" is the two strings "a" and "b"; each is stored with its zero, then one more zero.
std::vector<uint8_t> multiStringBytes(std::string_view text) {
    std::vector<uint8_t> out;
    while (!text.empty()) {
        const size_t separator = text.find(kMultiSeparator);
        const std::string_view item = text.substr(0, separator);
        if (item.empty())
            throw ToolError("REG_MULTI_SZ data cannot hold an empty string");
        out.insert(out.end(), item.begin(), item.end());
        out.push_back(0);
        if (separator == std::string_view::npos)
            break;
        text.remove_prefix(separator + kMultiSeparator.size());
        if (text.empty())
            throw ToolError("REG_MULTI_SZ data cannot hold an empty string");
    }
    out.push_back(0);
    return out;
}

// The strings of a REG_MULTI_SZ joined by the separator, up to the empty one that ends them.
std::string displayMultiString(const std::vector<uint8_t>& data) {
    std::string out;
    size_t start = 0;
    while (start < data.size() && data[start] != 0) {
        size_t end = start;
        while (end < data.size() && data[end] != 0)
            ++end;
        if (start > 0)
            out += kMultiSeparator;
        out.append(data.begin() + start, data.begin() + end);
        start = end + 1;
    }
    return out;
}

std::vector<uint8_t> parseHexBytes(std::string_view text) {
    if (text.size() % 2 != 0)
        throw ToolError("REG_BINARY data needs an even number of hex digits");
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            throw ToolError("invalid hex digit in binary data: \"" + std::string(text) + "\"");
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return out;
}

} // namespace

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string typeName(uint32_t type) {
    for (const auto& entry : kTypes)
        if (entry.type == type)
            return entry.name;
    return std::to_string(type);
}

std::optional<uint32_t> parseTypeName(std::string_view name) {
    for (const auto& entry : kTypes)
        if (equalsIgnoreCase(name, entry.name))
            return entry.type;
    return std::nullopt;
}

std::string displayData(const RegValue& value) {
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return stringText(value.data);
    case REG_DWORD:
        if (auto number = dwordValue(value.data)) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "0x%x", *number);
            return buffer;
        }
        return upperHex(value.data);
    case REG_QWORD:
        if (auto number = qwordValue(value.data)) {
            char buffer[24];
            std::snprintf(buffer, sizeof buffer, "0x%llx",
                          static_cast<unsigned long long>(*number));
            return buffer;
        }
        return upperHex(value.data);
    case REG_MULTI_SZ:
        return displayMultiString(value.data);
    default:
        return upperHex(value.data);
    }
}

std::vector<uint8_t> encodeData(uint32_t type, std::string_view text) {
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return stringBytes(text);
    case REG_DWORD:
        return dwordBytes(static_cast<uint32_t>(parseNumber(text, 0xffffffffu, "REG_DWORD")));
    case REG_QWORD:
        return qwordBytes(parseNumber(text, UINT64_MAX, "REG_QWORD"));
    case REG_MULTI_SZ:
        return multiStringBytes(text);
    default:
        return parseHexBytes(text);
    }
}

std::vector<uint8_t> stringBytes(std::string_view text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

std::string stringText(const std::vector<uint8_t>& data) {
    std::string text(data.begin(), data.end());
    return text.substr(0, text.find('\0'));
}

std::optional<uint32_t> dwordValue(const std::vector<uint8_t>& data) {
    if (data.size() != 4)
        return std::nullopt;
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
           uint32_t(data[3]) << 24;
}

std::vector<uint8_t> dwordBytes(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

std::optional<uint64_t> qwordValue(const std::vector<uint8_t>& data) {
    if (data.size() != 8)
        return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 8; i-- > 0;)
        value = value << 8 | data[i];
    return value;
}

std::vector<uint8_t> qwordBytes(uint64_t value) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

} // namespace regtool
