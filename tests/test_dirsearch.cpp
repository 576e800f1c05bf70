// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Directory search: the wildcard matcher, the attributes and the mask filter over a real
// folder with every kind of entry, "." and "..", links that are listed but never followed,
// and the folders that yield nothing.

#include "platform/dirsearch.h"
#include "platform/fsutil.h"
#include "tests/support/hermetic.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace platform;
using testsupport::HermeticTest;
using testsupport::makeDirs;
using testsupport::writeFile;
namespace fs = std::filesystem;

// ---- wildcards ----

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
    dirsearch, WildcardTest,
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

// ---- searching ----

struct Listed {
    std::vector<std::string> order;
    std::map<std::string, FindData> entries;
};

Listed list(const DriveMap& drives, const std::string& pattern, uint32_t mask,
            SearchLimit limit = SearchLimit::None) {
    Listed out;
    DirectorySearch search(drives, pattern, mask, limit);
    FindData data;
    while (search.next(data)) {
        out.order.push_back(data.name);
        out.entries[data.name] = data;
    }
    EXPECT_FALSE(search.next(data)) << "a finished search stays finished";
    return out;
}

std::map<std::string, uint32_t> attributesOf(const Listed& listed) {
    std::map<std::string, uint32_t> out;
    for (const auto& [name, data] : listed.entries)
        out[name] = data.attributes;
    return out;
}

EntryId idOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return EntryId{st.st_dev, st.st_ino, st.st_mode & S_IFMT};
}

void makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

constexpr uint32_t R = FILE_ATTRIBUTE_READONLY, H = FILE_ATTRIBUTE_HIDDEN,
                   S = FILE_ATTRIBUTE_SYSTEM, D = FILE_ATTRIBUTE_DIRECTORY,
                   A = FILE_ATTRIBUTE_ARCHIVE;

class dirsearch : public HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        drives_ = DriveMap::load();
    }
    const DriveMap& drives() const { return drives_; }

private:
    DriveMap drives_;
};

TEST_F(dirsearch, AttributesAndMaskFilter) {
    const std::string dir = driveDir() + "/dir";
    writeFile(dir + "/plain.txt", "hello");
    writeFile(dir + "/.hidden");
    writeFile(dir + "/readonly.txt");
    ::chmod((dir + "/readonly.txt").c_str(), 0444);
    makeDirs(dir + "/sub");
    makeDirs(dir + "/.hiddendir");
    makeDirs(dir + "/rodir");
    ::chmod((dir + "/rodir").c_str(), 0555);
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0644), 0);
    makeSocket(dir + "/sock");

    const std::map<std::string, uint32_t> files{
        {"plain.txt", A}, {".hidden", A | H}, {"readonly.txt", A | R}, {"fifo", S}, {"sock", S}};
    std::map<std::string, uint32_t> all = files;
    all.insert({{".", D}, {"..", D}, {"sub", D}, {".hiddendir", D | H}, {"rodir", D | R}});

    const std::vector<std::tuple<const char*, uint32_t, std::map<std::string, uint32_t>>> rows{
        {"39: every file, no folder", 39, files},
        {"23: every file and folder", 23, all},
        {"33: neither hidden, system nor folders",
         R | A,
         {{"plain.txt", A}, {"readonly.txt", A | R}}},
        {"48: folders but not hidden ones",
         D | A,
         {{"plain.txt", A},
          {"readonly.txt", A | R},
          {".", D},
          {"..", D},
          {"sub", D},
          {"rodir", D | R}}},
    };
    for (const auto& [name, mask, expected] : rows)
        EXPECT_EQ(attributesOf(list(drives(), "C:\\dir\\*.*", mask)), expected) << name;

    const Listed listed = list(drives(), "c:/dir/*.TXT", 39);
    ASSERT_EQ(listed.entries.count("plain.txt"), 1u);
    EXPECT_EQ(listed.entries.at("plain.txt").size, 5u);
    EXPECT_EQ(listed.entries.at("plain.txt").id, idOf(dir + "/plain.txt"));
}

TEST_F(dirsearch, SizesAreSixtyFourBit) {
    const std::string big = driveDir() + "/big.bin";
    writeFile(big, "");
    fs::resize_file(big, 5ull << 30); // sparse
    const Listed listed = list(drives(), "C:\\big.bin", 39);
    ASSERT_EQ(listed.entries.count("big.bin"), 1u);
    EXPECT_EQ(listed.entries.at("big.bin").size, 5ull << 30);
}

TEST_F(dirsearch, DotsComeFirstBelowARootOnly) {
    makeDirs(driveDir() + "/a/b");
    writeFile(driveDir() + "/a/f.txt");

    const Listed below = list(drives(), "C:\\a\\*", 23);
    ASSERT_GE(below.order.size(), 2u);
    EXPECT_EQ(below.order[0], ".");
    EXPECT_EQ(below.order[1], "..");
    EXPECT_EQ(below.entries.at(".").id, idOf(driveDir() + "/a"));
    EXPECT_EQ(below.entries.at("..").id, idOf(driveDir()));
    EXPECT_EQ(below.order.size(), 4u);

    const Listed atRoot = list(drives(), "C:\\*.*", 23);
    EXPECT_EQ(atRoot.entries.count("."), 0u);
    EXPECT_EQ(atRoot.entries.count(".."), 0u);
    EXPECT_EQ(atRoot.entries.count("a"), 1u);

    EXPECT_EQ(list(drives(), "C:\\a\\*.txt", 23).order, std::vector<std::string>{"f.txt"});
}

TEST_F(dirsearch, LinksAreFilesAndAreNeverEntered) {
    const std::string outside = root() + "/outside";
    writeFile(outside + "/secret.bak");
    writeFile(driveDir() + "/target.bak");
    makeDirs(driveDir() + "/real");
    fs::create_symlink(driveDir() + "/target.bak", driveDir() + "/link-file");
    fs::create_directory_symlink(outside, driveDir() + "/link-dir");
    fs::create_directory_symlink(outside, driveDir() + "/real/link-dir");
    fs::create_directory_symlink(driveDir() + "/real", driveDir() + "/link-inside");

    const auto attributes = attributesOf(list(drives(), "C:\\*.*", 23));
    EXPECT_EQ(attributes.at("link-file"), A);
    EXPECT_EQ(attributes.at("link-dir"), A);
    EXPECT_EQ(attributes.at("link-inside"), A);
    EXPECT_EQ(attributes.at("real"), D);

    for (const char* pattern : {"C:\\link-dir\\*.*", "C:\\real\\link-dir\\*.*",
                                "C:\\link-inside\\*.*", "C:\\link-inside\\link-dir\\*.bak"})
        EXPECT_TRUE(list(drives(), pattern, 23).order.empty()) << pattern;

    // The walker's hint may leave files out, but links are never taken for folders.
    const auto folders = list(drives(), "C:\\*", 23, SearchLimit::Directories).entries;
    EXPECT_EQ(folders.count("real"), 1u);
    for (const auto& [name, data] : folders)
        EXPECT_TRUE(data.attributes & D) << name;
}

TEST_F(dirsearch, NamesWithABackslashAreSkipped) {
    writeFile(driveDir() + "/a\\b.tmp");
    writeFile(driveDir() + "/ok.tmp");
    EXPECT_EQ(list(drives(), "C:\\*.tmp", 39).order, std::vector<std::string>{"ok.tmp"});
}

TEST_F(dirsearch, FoldersThatYieldNothing) {
    writeFile(driveDir() + "/file.txt");
    makeDirs(driveDir() + "/empty");
    const std::vector<std::pair<const char*, std::string>> rows{
        {"missing folder", "C:\\none\\*.*"}, {"a file taken for a folder", "C:\\file.txt\\*.*"},
        {"unmapped drive", "Q:\\*.*"},       {"no folder part", "*.*"},
        {"no match", "C:\\*.nothing"},       {"empty name part", "C:\\empty\\"},
    };
    for (const auto& [name, pattern] : rows)
        EXPECT_TRUE(list(drives(), pattern, 23).order.empty()) << name;
}

TEST_F(dirsearch, AFolderThatCannotBeReadYieldsNothing) {
    writeFile(driveDir() + "/locked/a.tmp");
    writeFile(driveDir() + "/open/a.tmp");
    ::chmod((driveDir() + "/locked").c_str(), 0);
    const DriveMap& map = drives();
    const auto count = [&map](const char* pattern) {
        return testsupport::runUnprivileged([&map, pattern] {
            DirectorySearch search(map, pattern, 39);
            FindData data;
            int n = 0;
            while (search.next(data))
                ++n;
            return n;
        });
    };
    EXPECT_EQ(count("C:\\open\\*.tmp"), 1); // the unprivileged child can search at all
    EXPECT_EQ(count("C:\\locked\\*.tmp"), 0);
}

// ---- resolution below a drive root ----

TEST_F(dirsearch, ResolutionNeverFollowsALink) {
    makeDirs(driveDir() + "/a/b");
    fs::create_directory_symlink(driveDir() + "/a", driveDir() + "/link");
    fs::create_directory_symlink(driveDir() + "/a/b", driveDir() + "/a/link-b");
    const fsutil::UniqueFd rootFd(::open(driveDir().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(rootFd);

    const std::vector<std::tuple<const char*, std::string, bool>> rows{
        {"nested folder", "a/b", true},
        {"repeated slashes", "a//b/", true},
        {"the root itself", "", true},
        {"link as last component", "a/link-b", false},
        {"link in the middle", "link/b", false},
        {"dot-dot", "a/../a", false},
        {"missing", "a/none", false},
    };
    for (const auto& [name, relative, opens] : rows) {
        EXPECT_EQ(bool(fsutil::openBeneath(rootFd.get(), relative, O_RDONLY)), opens) << name;
        EXPECT_EQ(bool(fsutil::openByWalk(rootFd.get(), relative, O_RDONLY)), opens)
            << name << " (walk)";
    }
}

} // namespace
