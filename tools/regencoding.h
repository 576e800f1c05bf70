// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// UTF-16LE, the text form of the string types in .reg files of version 5.00, to and from the
// UTF-8 bytes the store keeps. The conversion loses nothing: a byte that is not part of valid
// UTF-8 travels as the lone surrogate U+DC80 + (byte - 0x80) and comes back as that byte.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace regtool {

std::vector<uint8_t> toUtf16le(std::string_view bytes);

// nullopt for an odd number of bytes. A lone surrogate other than the ones above becomes
// U+FFFD.
std::optional<std::string> fromUtf16le(std::span<const uint8_t> data);

} // namespace regtool
