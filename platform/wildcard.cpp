// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/casefold.h"
#include "platform/dirsearch.h"

namespace platform {

namespace {

// The walker calls this for every name on the disk, so ASCII stays inline and nothing is
// allocated; other bytes go through the shared UTF-8 decoder and case folding.
inline char32_t nextFolded(std::string_view text, size_t& pos) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        ++pos;
        return (byte >= 'A' && byte <= 'Z') ? byte + ('a' - 'A') : byte;
    }
    return foldCase(nextCodePoint(text, pos));
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Greedy matching that lets the last "*" take one more code point whenever the rest fails.
bool matchGeneral(std::string_view pattern, std::string_view name) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = kNone; // pattern position just after the last "*"
    size_t starName = 0;        // name position that "*" has swallowed up to
    while (n < name.size()) {
        if (p < pattern.size()) {
            if (pattern[p] == '*') {
                while (p < pattern.size() && pattern[p] == '*')
                    ++p;
                if (p == pattern.size())
                    return true; // a final "*" takes whatever is left
                starPattern = p;
                starName = n;
                continue;
            }
            size_t p2 = p;
            size_t n2 = n;
            const bool any = pattern[p] == '?';
            const char32_t pc = any ? (++p2, U'?') : nextFolded(pattern, p2);
            const char32_t nc = nextFolded(name, n2);
            if (any || pc == nc) {
                p = p2;
                n = n2;
                continue;
            }
        }
        if (starPattern == kNone)
            return false;
        if (static_cast<unsigned char>(name[starName]) < 0x80)
            ++starName;
        else
            nextCodePoint(name, starName);
        n = starName;
        p = starPattern;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // As on the original platform, "*.*" also takes names without a dot.
    if (pattern == "*.*")
        return true;
    // Masks are nearly always "*.ext". A plain ASCII tail after the last "*" stands for exactly
    // as many code points as bytes, so the name's last bytes settle it when they are ASCII too
    // (a non-ASCII letter could fold to an ASCII one, e.g. the Kelvin sign, so those go the
    // long way).
    const size_t star = pattern.rfind('*');
    if (star != std::string_view::npos) {
        const std::string_view tail = pattern.substr(star + 1);
        if (isAscii(tail) && tail.find('?') == std::string_view::npos) {
            if (tail.size() > name.size())
                return false;
            const std::string_view nameTail = name.substr(name.size() - tail.size());
            if (isAscii(nameTail)) {
                for (size_t i = 0; i < tail.size(); ++i) {
                    if (foldAscii(tail[i]) != foldAscii(nameTail[i]))
                        return false;
                }
                return matchGeneral(pattern.substr(0, star + 1),
                                    name.substr(0, name.size() - tail.size()));
            }
        }
    }
    return matchGeneral(pattern, name);
}

} // namespace platform
