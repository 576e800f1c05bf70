// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Case-insensitive comparison of names, as the registry and the directory search do it:
// Unicode simple case folding over UTF-8. Bytes that are not valid UTF-8 stand for themselves.

#include <string>
#include <string_view>

namespace platform {

// 'A'-'Z' to 'a'-'z' and back; every other byte, UTF-8 ones included, stays.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Equal but for the case of ASCII letters.
bool equalsAsciiIgnoringCase(std::string_view a, std::string_view b);

// Decodes the next code point of `text` at `pos` and advances pos. A byte that does not start
// a valid UTF-8 sequence yields 0xDC00 + byte (never a real folded letter) and advances by one.
char32_t nextCodePoint(std::string_view text, size_t& pos);

// Simple case folding of one code point ('A' -> 'a', 'Ж' -> 'ж', 'Ё' -> 'ё').
char32_t foldCase(char32_t c);

// The folded form of a whole name, as UTF-8 (invalid bytes kept as they were).
std::string foldName(std::string_view name);

// Appends `c` as UTF-8. 0xDC80-0xDCFF, which nextCodePoint makes of an invalid byte, gives
// that byte back.
void appendUtf8(std::string& out, char32_t c);

// Number of code points (invalid bytes count one each).
size_t codePointCount(std::string_view text);

} // namespace platform
