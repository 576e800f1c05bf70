// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The wildcard matcher the walks match names with: "*", "?", case folding beyond ASCII, and
// names that are not valid UTF-8.

#include "platform/dirsearch.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using namespace platform;

struct MatchRow {
    const char* name;
    std::string pattern;
    std::string text;
    bool matches;
};

void PrintTo(const MatchRow& row, std::ostream* out) {
    *out << row.name;
}

class WildcardTest : public ::testing::TestWithParam<MatchRow> {};

// The pass looks at each mask once (Wildcard) and the directory search for each name; both
// must answer alike.
TEST_P(WildcardTest, Matches) {
    const MatchRow& row = GetParam();
    EXPECT_EQ(wildcardMatch(row.pattern, row.text), row.matches);
    EXPECT_EQ(Wildcard(row.pattern).matches(row.text), row.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, WildcardTest,
    ::testing::Values(MatchRow{"StarTakesAll", "*", "abc", true},
                      MatchRow{"StarTakesNothing", "a*", "a", true},
                      MatchRow{"StarInTheMiddle", "a*c", "abbbc", true},
                      MatchRow{"StarNeedsTheRest", "a*c", "abbb", false},
                      MatchRow{"StarBacktracks", "*ab*abc", "aabxababc", true},
                      MatchRow{"ManyStars", "**a**", "bab", true},
                      MatchRow{"QuestionIsOneCharacter", "a?c", "abc", true},
                      MatchRow{"QuestionNeedsACharacter", "a?c", "ac", false},
                      MatchRow{"QuestionIsOneCodePoint", "?.txt", "ж.txt", true},
                      MatchRow{"TwoQuestionsForOneCyrillicLetter", "??.txt", "ж.txt", false},
                      MatchRow{"AsciiCaseIgnored", "*.BAK", "file.bak", true},
                      MatchRow{"LongerExtension", "*.bak", "file.bak1", false},
                      MatchRow{"DotIsLiteral", "*.tmp", "tmp", false},
                      MatchRow{"StarDotStarWithoutDot", "*.*", "README", true},
                      MatchRow{"StarDotStarHidden", "*.*", ".profile", true},
                      MatchRow{"TildeMask", "~*.*", "~$отчёт.doc", true},
                      MatchRow{"CyrillicUpperNameLowerMask", "*.bak", "ОТЧЁТ.BAK", true},
                      MatchRow{"CyrillicLowerMask", "отчёт.*", "ОТЧЁТ.BAK", true},
                      MatchRow{"CyrillicYoIsNotYe", "отчет.*", "ОТЧЁТ.BAK", false},
                      MatchRow{"CyrillicWholeName", "ЖУРНАЛ?.ТМР", "журнал1.тмр", true},
                      MatchRow{"InvalidBytesUnderStar", "*.tmp", "\xff\xfe.tmp", true},
                      MatchRow{"InvalidByteUnderQuestion", "?.tmp", "\xff.tmp", true},
                      MatchRow{"InvalidByteComparedExactly", "\xff*",
                               "\xff"
                               "abc",
                               true},
                      MatchRow{"OtherInvalidByte", "\xfe*",
                               "\xff"
                               "abc",
                               false},
                      MatchRow{"TruncatedSequence", "a?", "a\xd0", true},
                      MatchRow{"PatternLongerThanName", "abc*d", "abc", false},
                      MatchRow{"TailLongerThanName", "*.bak", "bak", false},
                      MatchRow{"HeadAndTail", "x*.TXT", "X.txt", true},
                      MatchRow{"HeadMustMatchToo", "y*.txt", "x.txt", false},
                      MatchRow{"StarsAroundTheTail", "*a*.txt", "b.txt", false},
                      MatchRow{"CyrillicHeadAsciiTail", "ж*.bak", "Жук.BAK", true},
                      MatchRow{"CyrillicTail", "*.тмп", "a.ТМП", true},
                      MatchRow{"KelvinSignFoldsToK", "*.bak", "file.ba\u212A", true},
                      MatchRow{"LongSFoldsToSAfterAnAsciiMismatch", "*.ks", "a.k\u017F", true},
                      MatchRow{"AsciiLastCharacterSettlesIt", "*.ks", "a.\u017Fx", false},
                      MatchRow{"StarAloneTakesAnEmptyName", "*", "", true},
                      MatchRow{"OnlyStarsBeforeTheTail", "**.bak", ".BAK", true},
                      MatchRow{"EmptyPattern", "", "a", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
