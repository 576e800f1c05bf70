// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Whole-buffer reads and writes, and the one writer that puts a file in place whole or not at
// all (the autostart entries and the registry tool's exports both go through it).
#include "platform/fdio.h"
#include "platform/unique_handles.h"
#include "tests/support/hermetic.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace platform;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class FdIoTest : public testsupport::HermeticTest {};

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FdIoTest, ReadsBackWhatWasWrittenWhole) {
    const std::string path = tmpDir() + "/big";
    const std::string content(200000, 'z'); // more than one read's buffer
    ASSERT_EQ(writeFileAtomically(path, content), std::nullopt);
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string back = "kept:";
    ASSERT_EQ(readToEnd(fd.get(), back), 0);
    EXPECT_EQ(back, "kept:" + content);
    EXPECT_EQ(namesIn(tmpDir()), std::vector<std::string>{"big"}); // no temporary file left
}

TEST_F(FdIoTest, ModeIsExactWhenAskedElseTheUmasks) {
    const mode_t old = ::umask(077);
    ASSERT_EQ(writeFileAtomically(tmpDir() + "/exact", "x", {.mode = 0644}), std::nullopt);
    ASSERT_EQ(writeFileAtomically(tmpDir() + "/masked", "x"), std::nullopt);
    ::umask(old);
    EXPECT_EQ(fs::status(tmpDir() + "/exact").permissions(), fs::perms(0644));
    EXPECT_EQ(fs::status(tmpDir() + "/masked").permissions(), fs::perms(0600));
}

TEST_F(FdIoTest, WithoutReplaceAnExistingFileStaysAndNothingIsLeftBehind) {
    const std::string path = tmpDir() + "/there";
    writeFile(path, "old");
    const auto failed = writeFileAtomically(path, "new", {.replace = false});
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->step, AtomicWriteError::Step::Publish);
    EXPECT_EQ(failed->error, EEXIST);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(namesIn(tmpDir()), std::vector<std::string>{"there"});

    EXPECT_EQ(writeFileAtomically(path, "new", {.replace = true}), std::nullopt);
    EXPECT_EQ(readFile(path), "new");
}

TEST_F(FdIoTest, AMissingFolderFailsAtCreation) {
    const auto failed = writeFileAtomically(tmpDir() + "/no/such/file", "x");
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->step, AtomicWriteError::Step::Create);
    EXPECT_EQ(failed->error, ENOENT);
}

TEST_F(FdIoTest, WriteAllReportsAFullDisk) {
    const UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(writeAll(full.get(), "abc"), ENOSPC);
}

} // namespace
