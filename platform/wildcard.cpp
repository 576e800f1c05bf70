// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "platform/casefold.h"
#include "platform/dirsearch.h"

#include <optional>

namespace platform {

namespace {

// The walker calls this for every name on the disk, so ASCII stays inline and nothing is
// allocated; other bytes go through the shared UTF-8 decoder and case folding.
inline char32_t nextFolded(std::string_view text, size_t& pos) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        ++pos;
        return static_cast<unsigned char>(asciiLower(static_cast<char>(byte)));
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

// Masks are nearly always "*.ext". A plain ASCII tail after the last "*" stands for exactly as
// many code points as bytes, so the name's last bytes settle it when they are ASCII too (a
// non-ASCII letter could fold to an ASCII one, e.g. the Kelvin sign, so those go the long way:
// nullopt). `star` is that last "*"; with `onlyStarsBefore`, what comes before the tail in the
// name matches whatever it is.
std::optional<bool> matchPlainTail(std::string_view pattern, size_t star, bool onlyStarsBefore,
                                   std::string_view name) {
    const size_t tailSize = pattern.size() - star - 1;
    if (tailSize > name.size())
        return false;
    const size_t headSize = name.size() - tailSize;
    const char* tail = pattern.data() + star + 1;
    const char* nameTail = name.data() + headSize;
    // Most names differ in their last character already, and an ASCII last byte is a whole
    // character, which the tail's last one has to match either way.
    if (tailSize > 0) {
        const unsigned char last = static_cast<unsigned char>(name.back());
        if (last < 0x80 && asciiLower(static_cast<char>(last)) != asciiLower(tail[tailSize - 1]))
            return false;
    }
    if (!isAscii({nameTail, tailSize}))
        return std::nullopt;
    for (size_t i = 0; i < tailSize; ++i) {
        if (asciiLower(tail[i]) != asciiLower(nameTail[i]))
            return false;
    }
    return onlyStarsBefore || matchGeneral({pattern.data(), star + 1}, {name.data(), headSize});
}

// The last "*" of a pattern when plain ASCII without "?" follows it, else npos.
size_t plainTailStar(std::string_view pattern) {
    const size_t star = pattern.rfind('*');
    if (star == std::string_view::npos)
        return star;
    const std::string_view tail = pattern.substr(star + 1);
    return isAscii(tail) && tail.find('?') == std::string_view::npos ? star
                                                                     : std::string_view::npos;
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // As on the original platform, "*.*" also takes names without a dot.
    if (pattern == "*.*")
        return true;
    const size_t star = plainTailStar(pattern);
    if (star != std::string_view::npos) {
        if (const auto settled = matchPlainTail(pattern, star, false, name))
            return *settled;
    }
    return matchGeneral(pattern, name);
}

Wildcard::Wildcard(std::string_view pattern)
    : pattern_(pattern), everything_(pattern == "*.*"), plainTail_(plainTailStar(pattern)),
      onlyStarsBefore_(plainTail_ != std::string::npos &&
                       pattern_.find_first_not_of('*') > plainTail_),
      last_(0) {
    const unsigned char last = pattern_.empty() ? 0 : static_cast<unsigned char>(pattern_.back());
    if (!everything_ && last != 0 && last < 0x80 && last != '*' && last != '?')
        last_ = asciiLower(last);
}

bool Wildcard::matchesRest(std::string_view name) const {
    if (everything_)
        return true;
    if (plainTail_ != std::string::npos) {
        if (const auto settled = matchPlainTail(pattern_, plainTail_, onlyStarsBefore_, name))
            return *settled;
    }
    return matchGeneral(pattern_, name);
}

} // namespace platform
