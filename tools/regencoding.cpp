// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "tools/regencoding.h"

#include "platform/casefold.h"

namespace regtool {

namespace {

void putUnit(std::vector<uint8_t>& out, char32_t unit) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
}

bool isHigh(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::vector<uint8_t> toUtf16le(std::string_view bytes) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size() * 2);
    for (size_t pos = 0; pos < bytes.size();) {
        // An invalid byte comes back as 0xDC00 + byte, which is already the unit to write.
        const char32_t c = platform::nextCodePoint(bytes, pos);
        if (c < 0x10000) {
            putUnit(out, c);
        } else {
            putUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            putUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::optional<std::string> fromUtf16le(std::span<const uint8_t> data) {
    if (data.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(data.size() / 2);
    const size_t units = data.size() / 2;
    const auto unit = [&data](size_t i) {
        return char32_t(data[2 * i]) | char32_t(data[2 * i + 1]) << 8;
    };
    for (size_t i = 0; i < units; ++i) {
        const char32_t c = unit(i);
        if (isHigh(c) && i + 1 < units && isLow(unit(i + 1))) {
            platform::appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);
        } else if (isHigh(c) || isLow(c)) {
            platform::appendUtf8(out, 0xFFFD);
        } else {
            platform::appendUtf8(out, c);
        }
    }
    return out;
}

} // namespace regtool
