// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What every purge test starts from: the test's own temporary folder, and a current folder
// outside it (the purge's safety check compares the two) that is given back afterwards.

#include "tests/support/hermetic.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {

class PurgeTest : public HermeticTest {
protected:
    void SetUp() override {
        HermeticTest::SetUp();
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd ? cwd : "/";
        std::free(cwd);
        // The current folder lies outside the temporary folder unless a case says otherwise.
        ASSERT_EQ(::chdir(driveDir().c_str()), 0);
    }
    void TearDown() override {
        (void)!::chdir(savedCwd_.c_str());
        HermeticTest::TearDown();
    }

    std::string tmp(const std::string& relative = "") const {
        return tmpDir() + (relative.empty() ? "" : "/" + relative);
    }

    // Every entry left below the temporary folder, relative, sorted.
    std::vector<std::string> leftInTmp() const {
        namespace fs = std::filesystem;
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(tmp()); it != fs::end(it); ++it)
            out.push_back(fs::relative(it->path(), tmp()).string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string savedCwd_;
};

} // namespace testsupport
