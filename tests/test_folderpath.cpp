// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Resolving a configured folder: links followed only when root or this user owns them, the
// result's identity taken from its descriptor, and a resolution raced by someone who keeps
// trading a folder of the path for a link of theirs never answers the folder behind the link.

#include "platform/folderpath.h"
#include "platform/fsutil.h"
#include "tests/support/hermetic.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace platform;
using testsupport::HermeticTest;
using testsupport::kNobody;
using testsupport::makeDirs;
namespace fs = std::filesystem;

EntryId idOf(const std::string& path) {
    const auto info = fsutil::statEntry(AT_FDCWD, path.c_str());
    return info ? info->id : EntryId{};
}

class FolderPath : public HermeticTest {
protected:
    std::string base() const { return root() + "/base"; }
    std::string victim() const { return root() + "/victim"; }
    void SetUp() override {
        HermeticTest::SetUp();
        makeDirs(base() + "/real/sub");
        makeDirs(victim() + "/sub");
    }
    // A link at `path` to `target`, owned by `owner`.
    static void link(const std::string& target, const std::string& path, uid_t owner) {
        fs::create_directory_symlink(target, path);
        ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
    }
};

struct Row {
    const char* name;
    std::string path; // below base()
    FolderResolveStatus status;
    std::string resolved; // below root(), when resolved
    bool followFinalLink = true;
};

TEST_F(FolderPath, FollowsOnlyLinksOfRootOrThisUser) {
    const uid_t self = ::geteuid();
    const uid_t stranger = self == 0 ? kNobody : 0;
    if (self != 0 && stranger == 0)
        GTEST_SKIP() << "planting another user's link needs root";
    link(victim(), base() + "/own", self);
    link(victim(), base() + "/foreign", stranger);
    link("real/sub", base() + "/relative", self);
    link("loop", base() + "/loop", self);
    testsupport::writeFile(base() + "/file");

    const std::vector<Row> rows = {
        {"plain", "real/sub", FolderResolveStatus::Resolved, "/base/real/sub"},
        {"dots", "./real/../real/sub/.", FolderResolveStatus::Resolved, "/base/real/sub"},
        {"own link inside", "own/sub", FolderResolveStatus::Resolved, "/victim/sub"},
        {"own link last", "own", FolderResolveStatus::Resolved, "/victim"},
        {"own link last, not followed", "own", FolderResolveStatus::Refused, "", false},
        {"relative link", "relative", FolderResolveStatus::Resolved, "/base/real/sub"},
        {"dot-dot after a link goes back through it", "relative/..", FolderResolveStatus::Resolved,
         "/base/real"},
        {"foreign link inside", "foreign/sub", FolderResolveStatus::Refused, ""},
        {"foreign link last", "foreign", FolderResolveStatus::Refused, ""},
        {"link loop", "loop", FolderResolveStatus::Refused, ""},
        {"missing", "real/none", FolderResolveStatus::Missing, ""},
        {"a file", "file", FolderResolveStatus::Missing, ""},
        {"below a file", "file/x", FolderResolveStatus::Missing, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FolderResolveOptions options;
        options.followFinalLink = row.followFinalLink;
        const ResolvedFolder got = resolveFolder(base() + "/" + row.path, options);
        EXPECT_EQ(got.status, row.status);
        if (row.status != FolderResolveStatus::Resolved) {
            EXPECT_FALSE(got.fd);
            continue;
        }
        EXPECT_EQ(got.posix, root() + row.resolved);
        ASSERT_TRUE(got.fd);
        EXPECT_EQ(got.id, idOf(root() + row.resolved));
        EXPECT_EQ(fsutil::statFd(got.fd.get())->id, got.id);
    }
    EXPECT_EQ(resolveFolder("relative/path").status, FolderResolveStatus::Missing);
    EXPECT_EQ(resolveFolder("/").posix, "/");
}

// Seen from an ordinary user: its own links and root's are followed, another user's are not.
TEST_F(FolderPath, AnOrdinaryUserFollowsItsOwnLinksOnly) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to plant links of several owners";
    link(victim(), base() + "/mine", kNobody);
    link(victim(), base() + "/roots", 0);
    link(victim(), base() + "/theirs", kNobody - 1);
    const int code = testsupport::runUnprivileged([&] {
        const bool mine = resolveFolder(base() + "/mine/sub").posix == victim() + "/sub";
        const bool roots = resolveFolder(base() + "/roots/sub").posix == victim() + "/sub";
        const auto theirs = resolveFolder(base() + "/theirs/sub");
        return (mine ? 0 : 1) | (roots ? 0 : 2) |
               (theirs.status == FolderResolveStatus::Refused ? 0 : 4);
    });
    EXPECT_EQ(code, 0);
}

// A child keeps exchanging a folder of the path with another user's link to the victim (one
// atomic rename each time). Every answer is the real folder or a refusal, never the victim.
TEST_F(FolderPath, ARacedSwapNeverAnswersAFolderBehindAForeignLink) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root";
    link(victim(), base() + "/swap", kNobody);
    const EntryId real = idOf(base() + "/real/sub");
    const EntryId bad = idOf(victim() + "/sub");

    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        const std::string a = base() + "/real", b = base() + "/swap";
        for (;;) {
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
                ::_exit(1);
        }
    }
    int resolved = 0, refused = 0, wrong = 0, other = 0;
    for (int i = 0; i < 4000; ++i) {
        const ResolvedFolder got = resolveFolder(base() + "/real/sub");
        if (got.status == FolderResolveStatus::Resolved) {
            ++resolved;
            if (!(got.id == real) || got.id == bad || got.posix != base() + "/real/sub")
                ++wrong;
        } else if (got.status == FolderResolveStatus::Refused) {
            ++refused;
        } else {
            ++other;
        }
    }
    ::kill(swapper, SIGKILL);
    int status = 0;
    ::waitpid(swapper, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the swapper stopped by itself";
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(resolved + refused + other, 4000);
    RecordProperty("resolved", resolved);
    RecordProperty("refused", refused);
}

} // namespace
