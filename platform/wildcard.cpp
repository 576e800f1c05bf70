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

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // As on the original platform, "*.*" also takes names without a dot.
    if (pattern == "*.*")
        return true;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = kNone; // pattern position just after the last "*"
    size_t starName = 0;        // name position that "*" has swallowed up to
    while (n < name.size()) {
        if (p < pattern.size()) {
            if (pattern[p] == '*') {
                starPattern = ++p;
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
        // Let the last "*" take one more code point and try the rest again.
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

} // namespace platform
