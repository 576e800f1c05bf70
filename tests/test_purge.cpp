// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The purge's decisions without any window: the safety check and the guards that refuse a
// folder, over real trees in the test's own temporary folder, seen through a recording of what
// the engine asks and shows.

#include "engine/purge.h"
#include "platform/drives.h"
#include "platform/tempfolder.h"
#include "tests/support/hermetic.h"
#include "tests/support/purgefixture.h"
#include "tests/support/settingsfake.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// What the user would have been shown: a message, or the question.
struct ShownBox {
    enum Kind { Message, Information } kind;
    QString text;
};

// Records what the engine shows and answers its questions from a script.
class RecordingPurgeEvents : public ::purge::PurgeEvents {
public:
    std::vector<ShownBox> shown;
    std::deque<bool> answers; // the next questions' answers; No when the script runs out
    std::optional<::purge::PurgeTally> summary;

    void message(const QString& text) override { shown.push_back({ShownBox::Message, text}); }
    bool purgeConfirmed(const std::string& tempPath) override {
        shown.push_back({ShownBox::Information, ::purge::purgeQuestion(tempPath)});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void purgeDone(const ::purge::PurgeTally& tally) override { summary = tally; }
};

// What one run of the command showed.
struct Outcome {
    std::vector<ShownBox> boxes;
    std::optional<::purge::PurgeTally> summary;
};

class purge : public testsupport::PurgeTest {
protected:
    void SetUp() override {
        PurgeTest::SetUp();
        batchMode = false;
        useDrives("C=" + root());
    }

    void useDrives(const std::string& map) {
        auto parsed = platform::DriveMap::parse(map);
        ASSERT_TRUE(parsed.has_value()) << map;
        drives = std::move(*parsed);
    }

    Outcome run() {
        const size_t before = boxes.shown.size();
        boxes.summary.reset();
        ::purge::emptyTempFolder(drives, settings, batchMode, boxes);
        Outcome outcome;
        outcome.boxes.assign(boxes.shown.begin() + static_cast<std::ptrdiff_t>(before),
                             boxes.shown.end());
        outcome.summary = boxes.summary;
        return outcome;
    }

    bool batchMode = false;
    platform::DriveMap drives;
    testsupport::FixedSettings settings;
    RecordingPurgeEvents boxes;
};

// Cases the command must refuse with the security message alone: nothing asked, nothing
// deleted, no summary, whatever the batch mode.
class purge_refused;
struct RefusedCase {
    const char* name;
    std::function<void(purge_refused&)> arrange;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class purge_refused : public purge, public ::testing::WithParamInterface<RefusedCase> {
public:
    void chdirTo(const std::string& path) { ASSERT_EQ(::chdir(path.c_str()), 0); }
    using purge::batchMode;
    using purge::env;
    using purge::root;
    using purge::tmp;
    using purge::useDrives;
};

TEST_P(purge_refused, ShowsTheSecurityMessageAndDeletesNothing) {
    testsupport::writeFile(tmp("keep/a.tmp"), "x");
    testsupport::writeFile(tmp("b.tmp"), "x");
    GetParam().arrange(*this);
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "interactive");
        batchMode = batch;
        boxes.answers = {true};
        const Outcome outcome = run();
        ASSERT_EQ(outcome.boxes.size(), 1u);
        EXPECT_EQ(outcome.boxes[0].kind, ShownBox::Message);
        EXPECT_EQ(outcome.boxes[0].text,
                  QStringLiteral("***** ОШИБКА БЕЗОПАСНОСТИ!!! *****\n\rНе найден каталог "
                                 "временных файлов!"));
        EXPECT_FALSE(outcome.summary.has_value());
        EXPECT_EQ(leftInTmp(), (std::vector<std::string>{"b.tmp", "keep", "keep/a.tmp"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Guards, purge_refused,
    ::testing::Values(
        // What the query answers when no temporary folder is configured.
        RefusedCase{"TempIsTheCurrentFolder", [](purge_refused& t) { t.chdirTo(t.tmp()); }},
        RefusedCase{"TmpdirIsALink",
                    [](purge_refused& t) {
                        // A link as the folder's own name: the query answers empty.
                        fs::create_directory_symlink(t.tmp(), t.root() + "/tmp-link");
                        t.env().set("TMPDIR", t.root() + "/tmp-link");
                    }},
        RefusedCase{"UncoveredTempIsTheCurrentFolder",
                    [](purge_refused& t) {
                        t.useDrives("C=" + t.root() + "/drive");
                        t.chdirTo(t.tmp());
                    }},
        RefusedCase{"UncoveredTempIsTheHomeFolder",
                    [](purge_refused& t) {
                        t.useDrives("C=" + t.root() + "/drive");
                        t.env().set("HOME", t.tmp());
                    }},
        RefusedCase{"TempIsADriveRoot", [](purge_refused& t) { t.useDrives("C=" + t.tmp()); }},
        RefusedCase{"TempIsTheHomeFolder", [](purge_refused& t) { t.env().set("HOME", t.tmp()); }},
        RefusedCase{"TempIsAboveTheHomeFolder",
                    [](purge_refused& t) {
                        testsupport::makeDirs(t.tmp("keep/user"));
                        ::rmdir(t.tmp("keep/user").c_str());
                        t.env().set("HOME", t.tmp("keep/user"));
                    }},
        RefusedCase{"HomeBelowTempUnderAnotherLetter",
                    [](purge_refused& t) {
                        t.useDrives("C=" + t.root() + ";D=" + t.tmp("keep"));
                        t.env().set("HOME", t.tmp("keep"));
                    }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(purge, SafetyCheckIsExactAndCaseSensitive) {
    struct Row {
        const char* name;
        const char* temp;
        const char* current;
        bool passes;
    };
    for (const Row& row : std::vector<Row>{
             {"same folder", "C:\\tmp\\", "C:\\tmp", false},
             {"other letter case", "C:\\TMP\\", "C:\\tmp", true},
             {"other folder", "C:\\tmp\\", "C:\\work", true},
             {"current is a drive root", "C:\\", "C:\\", true},
             {"both empty", "", "", true},
         }) {
        EXPECT_EQ(::purge::passesSafetyCheck(row.temp, row.current), row.passes) << row.name;
    }
}

// A temporary folder reached through a link someone else controls is never purged, whatever
// the link leads to: the documents behind it stay byte for byte and mode for mode.
TEST_F(purge, LinkedTemporaryFoldersAreNeverPurged) {
    const std::string documents = root() + "/documents";
    testsupport::writeFile(documents + "/letter.txt", "precious");
    testsupport::writeFile(documents + "/drafts/old.tmp", "precious too");
    const auto before = testsupport::describeTree(documents);
    struct Row {
        const char* name;
        std::function<std::string()> tmpdir;
        bool needsRoot;
    };
    const std::vector<Row> rows = {
        {"TMPDIR names a link",
         [&] {
             fs::create_directory_symlink(documents, root() + "/tmplink");
             return root() + "/tmplink";
         },
         false},
        {"a link of another user's in the middle",
         [&] {
             fs::create_directory_symlink(root(), root() + "/theirs");
             EXPECT_EQ(::lchown((root() + "/theirs").c_str(), 12345, 12345), 0);
             return root() + "/theirs/documents";
         },
         true},
        {"a link of this user's in the middle, to a link",
         [&] {
             fs::create_directory_symlink(root(), root() + "/mine");
             return root() + "/mine/tmplink";
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && ::geteuid() != 0)
            continue;
        env().set("TMPDIR", row.tmpdir());
        for (const bool batch : {false, true}) {
            batchMode = batch;
            boxes.answers = {true};
            const Outcome outcome = run();
            ASSERT_EQ(outcome.boxes.size(), 1u);
            EXPECT_EQ(outcome.boxes[0].text, ::purge::securityMessage());
            EXPECT_EQ(testsupport::describeTree(documents), before);
        }
    }
}

// The home guard knows the home folder from the password database as well as $HOME. Only the
// guard is asked: a purge of a real home folder is not something to try.
TEST_F(purge, TheHomeFolderOfThePasswordDatabaseIsGuarded) {
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const std::string home = fs::weakly_canonical(user->pw_dir).string();
    if (home == "/")
        GTEST_SKIP() << "this user's home is the root folder";
    env().set("HOME", root());
    env().set("TMPDIR", home);
    const platform::DriveMap drives = *platform::DriveMap::parse("C=/");
    const std::string path = platform::tempPath(drives);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(::purge::checkPurgeTarget(drives, path), ::purge::Refusal::HomeOrAbove);
}

TEST_F(purge, TargetGuardsNameTheirReason) {
    using ::purge::Refusal;
    testsupport::makeDirs(root() + "/home/user");
    testsupport::makeDirs(root() + "/other");
    testsupport::writeFile(root() + "/file.txt");
    fs::create_directory_symlink(tmp(), root() + "/tmplink");
    testsupport::makeDirs(root() + "/real/inner");
    fs::create_directory_symlink(root() + "/real", root() + "/linkparent");
    env().set("HOME", root() + "/home/user");
    const platform::DriveMap drives = *platform::DriveMap::parse("C=" + root());
    struct Row {
        const char* path;
        Refusal expected;
    };
    for (const Row& row : std::vector<Row>{
             {"", Refusal::EmptyPath},
             {"C:\\tmp", Refusal::NotFolderPath},
             {"C:\\", Refusal::DriveRoot},
             {"C:\\missing\\", Refusal::NotAFolder},
             {"C:\\file.txt\\", Refusal::NotAFolder},
             {"C:\\tmplink\\", Refusal::NotAFolder},
             {"C:\\linkparent\\inner\\", Refusal::NotAFolder},
             {"Q:\\tmp\\", Refusal::NotAFolder},
             {"C:\\home\\user\\", Refusal::HomeOrAbove},
             {"C:\\home\\", Refusal::HomeOrAbove},
             {"C:\\other\\", Refusal::NotTempFolder},
             {"C:\\tmp\\", Refusal::Purgeable},
         }) {
        EXPECT_EQ(::purge::checkPurgeTarget(drives, row.path), row.expected) << row.path;
    }
}

// The question comes only after every guard let the folder through, and AlertTMP is read only
// when it could ask: never in batch mode, never for a refused folder.
TEST_F(purge, TheWarningSwitchIsReadOnlyWhenItCouldAsk) {
    testsupport::writeFile(tmp("a.tmp"));
    struct Row {
        const char* name;
        bool batch;
        bool refused;
        std::vector<std::string> log;
    };
    for (const Row& row : std::vector<Row>{
             {"interactive", false, false, {"AlertTMP", "close"}},
             {"batch", true, false, {}},
             {"refused", false, true, {}},
         }) {
        SCOPED_TRACE(row.name);
        settings.log.clear();
        settings.switches["AlertTMP"] = false;
        batchMode = row.batch;
        if (row.refused)
            useDrives("C=" + tmp());
        run();
        EXPECT_EQ(settings.log, row.log);
    }
}

} // namespace
