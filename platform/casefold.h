// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Case-insensitive comparison of names, as the registry and the directory search do it:
// Unicode simple case folding over UTF-8. Bytes that are not valid UTF-8 stand for themselves.

#include <string>
#include <string_view>

namespace platform {

// Decodes the next code point of `text` at `pos` and advances pos. A byte that does not start
// a valid UTF-8 sequence yields 0xDC00 + byte (never a real folded letter) and advances by one.
char32_t nextCodePoint(std::string_view text, size_t& pos);

// Simple case folding of one code point ('A' -> 'a', 'Ж' -> 'ж', 'Ё' -> 'ё').
char32_t foldCase(char32_t c);

// The folded form of a whole name, as UTF-8 (invalid bytes kept as they were).
std::string foldName(std::string_view name);

// Number of code points (invalid bytes count one each).
size_t codePointCount(std::string_view text);

} // namespace platform
