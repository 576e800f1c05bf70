// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// The temporary-folder purge over real trees in the test's own temporary folder: what goes,
// what stays and how it is counted, the safety check and the further guards, the question,
// batch mode, and the summary window.

#include "app/application.h"
#include "core/settingsstore.h"
#include "gui/fshow.h"
#include "gui/label3d.h"
#include "gui/purge.h"
#include "core/services.h"
#include "platform/fileops.h"
#include "platform/tempfolder.h"
#include "tests/support/fakes.h"
#include "tests/support/hermetic.h"
#include "tests/support/purgefixture.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ShownBox;

namespace {

using testsupport::HeldOpenFile;

// What one run of the command showed.
struct Outcome {
    std::vector<ShownBox> boxes;
    std::optional<QStringList> summary; // the five extended captions, in filling order
};

class purge : public testsupport::PurgeTest {
protected:
    void SetUp() override {
        PurgeTest::SetUp();
        app::ZirudaApplication::instance()->setMessageBoxes(&boxes);
        batchMode = false;
        useDrives("C=" + root());
    }
    void TearDown() override {
        batchMode = false;
        app::ZirudaApplication::instance()->setMessageBoxes(nullptr);
        services.reset();
        PurgeTest::TearDown();
    }

    void useDrives(const std::string& map) {
        auto drives = platform::DriveMap::parse(map);
        ASSERT_TRUE(drives.has_value()) << map;
        services = std::make_unique<ui::Services>(ui::Services{boxes, beeper, shell, *drives, {}});
    }

    static void setAlert(bool on) {
        settings::Settings store;
        store.writeBool("", "AlertTMP", on);
    }

    // Runs the command; a summary window that opens is read and closed with its button.
    Outcome run() { return run(*services, boxes); }
    Outcome run(ui::Services& with, testsupport::ScriptedBoxes& shown) {
        Outcome outcome;
        const size_t before = shown.shown.size();
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* show = qobject_cast<::purge::TFShow*>(widget);
                if (!show || !show->isVisible())
                    continue;
                outcome.summary =
                    QStringList{show->Label1->text(), show->Label2->text(), show->Label5->text(),
                                show->Label3->text(), show->Label4->text()};
                show->Button1->click();
            }
        });
        watcher.start();
        ::purge::SpeedButton4Click(with, nullptr, batchMode);
        watcher.stop();
        outcome.boxes.assign(shown.shown.begin() + static_cast<std::ptrdiff_t>(before),
                             shown.shown.end());
        return outcome;
    }

    static QStringList summaryOf(uint64_t foldersRemoved, uint64_t filesDeleted, uint64_t kb,
                                 uint64_t foldersNotRemoved, uint64_t filesNotDeleted) {
        return {QStringLiteral("Папок : %1").arg(foldersRemoved),
                QStringLiteral("Файлов: %1").arg(filesDeleted),
                QStringLiteral("Размер: %1 Kb").arg(kb),
                QStringLiteral("Папок : %1").arg(foldersNotRemoved),
                QStringLiteral("Файлов: %1").arg(filesNotDeleted)};
    }

    bool batchMode = false;
    testsupport::ScriptedBoxes boxes;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingShell shell;
    std::unique_ptr<ui::Services> services;
};

TEST_F(purge, EmptiesTheTreeKeepsTheFolderAndCountsWhatStayed) {
    struct Entry {
        const char* path;
        size_t bytes;
    };
    // Read-only, hidden and dot-named entries go like any other.
    const std::vector<Entry> deleted = {
        {"plain.tmp", 3000},   {".hidden", 700},           {"readonly.txt", 2100},
        {"sub1/a", 10},        {"sub1/sub2/b", 20},        {".cache/c", 30},
        {"..dots/d", 40},      {"...three/.e", 50},        {"deep1/other/f", 60},
        {"deep1/deep2/g", 70}, {"deep1/deep2/deep3/h", 80}};
    for (const auto& entry : deleted)
        testsupport::writeFile(tmp(entry.path), std::string(entry.bytes, 'x'));
    ::chmod(tmp("readonly.txt").c_str(), 0444);
    testsupport::makeDirs(tmp("empty/inner"));
    const std::string busy = "deep1/deep2/deep3/busy.log";
    testsupport::writeFile(tmp(busy), std::string(5000, 'b'));
    HeldOpenFile holder(tmp(busy));
    ASSERT_TRUE(holder.held());
    boxes.answers = {true};

    const Outcome outcome = run();

    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].kind, ShownBox::Information);
    EXPECT_TRUE(fs::is_directory(tmp())) << "the temporary folder itself stays";
    EXPECT_EQ(leftInTmp(), (std::vector<std::string>{"deep1", "deep1/deep2", "deep1/deep2/deep3",
                                                     "deep1/deep2/deep3/busy.log"}));
    size_t bytes = 0;
    for (const auto& entry : deleted)
        bytes += entry.bytes;
    // Removed: sub1, sub2, .cache, ..dots, ...three, other, empty, inner. Kept: the busy
    // file's folder and the two above it.
    ASSERT_TRUE(outcome.summary.has_value());
    EXPECT_EQ(*outcome.summary, summaryOf(8, deleted.size(), bytes / 1024, 3, 1));
}

TEST_F(purge, EmptyFolderShowsZeroEverywhere) {
    setAlert(false);
    const Outcome outcome = run();
    EXPECT_TRUE(outcome.boxes.empty());
    ASSERT_TRUE(outcome.summary.has_value());
    EXPECT_EQ(*outcome.summary, summaryOf(0, 0, 0, 0, 0));
}

TEST_F(purge, SocketsAndFifosStayAndCountAsNotDeleted) {
    setAlert(false);
    ASSERT_EQ(::mkfifo(tmp("pipe").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = tmp("sock");
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    testsupport::writeFile(tmp("dir/ordinary"), "x");

    const Outcome outcome = run();
    ::close(sock);

    EXPECT_EQ(leftInTmp(), (std::vector<std::string>{"pipe", "sock"}));
    ASSERT_TRUE(outcome.summary.has_value());
    EXPECT_EQ(*outcome.summary, summaryOf(1, 1, 0, 0, 2));
}

TEST_F(purge, LinksGoButWhatTheyPointAtStays) {
    setAlert(false);
    const std::string outside = root() + "/outside";
    testsupport::writeFile(outside + "/keep.txt", "precious");
    testsupport::writeFile(outside + "/nested/keep2.txt", "precious too");
    fs::create_directory_symlink(outside, tmp("folderlink"));
    fs::create_symlink(outside + "/keep.txt", tmp("filelink"));
    testsupport::makeDirs(tmp("sub"));
    fs::create_directory_symlink(outside + "/nested", tmp("sub/deeper"));

    const Outcome outcome = run();

    EXPECT_TRUE(leftInTmp().empty());
    EXPECT_EQ(testsupport::readFile(outside + "/keep.txt"), "precious");
    EXPECT_EQ(testsupport::readFile(outside + "/nested/keep2.txt"), "precious too");
    ASSERT_TRUE(outcome.summary.has_value());
    EXPECT_EQ(*outcome.summary, summaryOf(1, 3, 0, 0, 0));
}

TEST_F(purge, BindMountInsideIsNotEntered) {
    const std::string outside = root() + "/outside";
    testsupport::writeFile(outside + "/keep.txt", "precious");
    testsupport::makeDirs(tmp("mnt"));
    testsupport::writeFile(tmp("loose.tmp"), "x");
    const platform::DriveMap drives = services->drives;
    const std::string tempPath = platform::tempPath(drives);
    ASSERT_FALSE(tempPath.empty());
    // The mount lives in a private namespace of a child process, so nothing leaks out.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(outside.c_str(), tmp("mnt").c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        auto folder = platform::openTempFolder();
        if (!folder)
            ::_exit(2);
        const ::purge::PurgeTally tally = ::purge::purgeFolder(std::move(folder->fd), tempPath);
        struct stat st;
        const bool kept = ::stat((outside + "/keep.txt").c_str(), &st) == 0 &&
                          ::stat(tmp("mnt/keep.txt").c_str(), &st) == 0;
        ::_exit(kept && tally.filesDeleted == 1 && tally.filesNotDeleted == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::readFile(outside + "/keep.txt"), "precious");
}

TEST_F(purge, HugeFileIsCountedInFull) {
    setAlert(false);
    {
        const int fd = ::open(tmp("huge.bin").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // Sparse: 5 GiB that take no room, more than 32 bits can count.
        ASSERT_EQ(::ftruncate(fd, off_t(5) << 30), 0);
        ::close(fd);
    }
    const Outcome outcome = run();
    ASSERT_TRUE(outcome.summary.has_value());
    EXPECT_EQ(outcome.summary->at(2), QStringLiteral("Размер: 5242880 Kb"));
}

TEST_F(purge, QuestionNamesTheFolderAndOnlyYesGoesOn) {
    testsupport::writeFile(tmp("a.tmp"), "x");
    const std::string tempPath = platform::tempPath(services->drives);
    ASSERT_EQ(tempPath, "C:\\tmp\\");

    boxes.answers = {false};
    const Outcome refused = run();
    ASSERT_EQ(refused.boxes.size(), 1u);
    EXPECT_EQ(refused.boxes[0].kind, ShownBox::Information);
    EXPECT_EQ(refused.boxes[0].text,
              QString(35, QLatin1Char(' ')) +
                  QStringLiteral("ВНИМАНИЕ!\n\r\n\rСодержимое папки [ C:\\tmp\\ ] будет полностью "
                                 "удалено!\n\r\n\r") +
                  QString(26, QLatin1Char(' ')) + QStringLiteral("Вы хотите продолжить?"));
    EXPECT_FALSE(refused.summary.has_value());
    EXPECT_TRUE(testsupport::exists(tmp("a.tmp")));

    // The switch is read afresh on every run.
    setAlert(false);
    const Outcome unasked = run();
    EXPECT_TRUE(unasked.boxes.empty());
    EXPECT_TRUE(unasked.summary.has_value());
    EXPECT_FALSE(testsupport::exists(tmp("a.tmp")));
}

// A temporary folder outside every drive is still the temporary folder: the question names it
// as the user knows it, its POSIX path, and the journal keeps that path.
TEST_F(purge, ATemporaryFolderOutsideEveryDriveIsPurgedByItsPosixPath) {
    useDrives("C=" + root() + "/drive");
    testsupport::writeFile(tmp("sub/a.tmp"), "x");
    const std::string tempPath = platform::tempPath(services->drives);
    ASSERT_EQ(tempPath, tmp() + "/");
    boxes.answers = {true};
    const Outcome outcome = run();
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_NE(outcome.boxes[0].text.indexOf(QStringLiteral("[ ") + QString::fromStdString(tmp()) +
                                            QStringLiteral("/ ]")),
              -1);
    EXPECT_TRUE(outcome.summary.has_value());
    EXPECT_TRUE(leftInTmp().empty());
}

// The real question box: "&Нет" and Escape both leave everything in place.
TEST_F(purge, NoButtonOrEscapeOnTheRealQuestionChangesNothing) {
    ui::DesktopMessageBoxes desktop;
    auto drives = services->drives;
    services = std::make_unique<ui::Services>(ui::Services{desktop, beeper, shell, drives, {}});
    testsupport::writeFile(tmp("a.tmp"), "x");
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "No");
        bool answered = false;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || answered)
                return;
            answered = true;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Информация"));
            if (escape) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("&Нет"))
                    button->click();
        });
        watcher.start();
        ::purge::SpeedButton4Click(*services, nullptr, batchMode);
        watcher.stop();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(testsupport::exists(tmp("a.tmp")));
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<::purge::TFShow*>(widget), nullptr) << "no summary";
    }
}

TEST_F(purge, BatchModePurgesWithoutQuestionOrSummary) {
    setAlert(true);
    testsupport::writeFile(tmp("sub/a.tmp"), "x");
    testsupport::writeFile(tmp("b.tmp"), "x");
    batchMode = true;
    const Outcome outcome = run();
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_FALSE(outcome.summary.has_value());
    EXPECT_TRUE(leftInTmp().empty());
    EXPECT_TRUE(fs::is_directory(tmp()));
}

TEST_F(purge, FolderNamedLikeTheCurrentOneInOtherCaseIsPurged) {
    // Exact comparison: "Work" is not the current folder "work", so the check lets it through.
    testsupport::writeFile(tmp("Work/a.tmp"), "x");
    testsupport::writeFile(tmp("work/keep.txt"), "x");
    env().set("TMPDIR", tmp("Work"));
    ASSERT_EQ(::chdir(tmp("work").c_str()), 0);
    boxes.answers = {true};
    const Outcome outcome = run();
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0].kind, ShownBox::Information);
    EXPECT_FALSE(testsupport::exists(tmp("Work/a.tmp")));
    EXPECT_TRUE(testsupport::exists(tmp("work/keep.txt")));
}

TEST_F(purge, FolderSwappedWhileTheQuestionIsOpenIsRefused) {
    // The question box stands open; meanwhile the temporary folder is replaced by a link to
    // a folder that must not be emptied.
    class SwappingBoxes : public testsupport::ScriptedBoxes {
    public:
        std::function<void()> whileAsking;
        bool informationQuestion(const QString& text) override {
            whileAsking();
            return ScriptedBoxes::informationQuestion(text);
        }
    } swapping;
    const std::string outside = root() + "/outside";
    testsupport::writeFile(outside + "/keep.txt", "precious");
    testsupport::writeFile(tmp("a.tmp"), "x");
    swapping.whileAsking = [&] {
        fs::rename(tmp(), root() + "/tmp-old");
        fs::create_directory_symlink(outside, tmp());
    };
    swapping.answers = {true};
    ui::Services withSwapping{swapping, beeper, shell, services->drives, {}};

    const Outcome outcome = run(withSwapping, swapping);

    ASSERT_EQ(outcome.boxes.size(), 2u);
    EXPECT_EQ(outcome.boxes[1].kind, ShownBox::Message);
    EXPECT_EQ(outcome.boxes[1].text, ::purge::securityMessage());
    EXPECT_FALSE(outcome.summary.has_value());
    EXPECT_EQ(testsupport::readFile(outside + "/keep.txt"), "precious");
    EXPECT_TRUE(testsupport::exists(root() + "/tmp-old/a.tmp"));
}

// ---- the summary window ----

class purge_summary : public testsupport::HermeticTest {};

TEST_F(purge_summary, ControlsStandWhereTheWindowPutsThem) {
    ::purge::TFShow show;
    EXPECT_EQ(show.objectName(), QStringLiteral("FShow"));
    EXPECT_EQ(show.windowTitle(), QStringLiteral("Отчет"));
    EXPECT_EQ(show.size(), QSize(180, 158));
    EXPECT_FALSE(show.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(show.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(show.windowFlags() & Qt::WindowMinMaxButtonsHint);

    struct Place {
        const char* name;
        QWidget* control;
        QPoint position;
    };
    for (const Place& place : std::vector<Place>{{"Panel1", show.Panel1, {0, 0}},
                                                 {"Label3D1", show.Label3D1, {2, 2}},
                                                 {"Label1", show.Label1, {5, 24}},
                                                 {"Label2", show.Label2, {5, 36}},
                                                 {"Label5", show.Label5, {5, 48}},
                                                 {"Bevel2", show.Bevel2, {2, 64}},
                                                 {"Label3D2", show.Label3D2, {2, 66}},
                                                 {"Bevel3", show.Bevel3, {2, 82}},
                                                 {"Label3", show.Label3, {5, 88}},
                                                 {"Label4", show.Label4, {5, 100}},
                                                 {"Button1", show.Button1, {41, 132}}}) {
        ASSERT_NE(place.control, nullptr) << place.name;
        EXPECT_EQ(place.control->objectName(), QLatin1String(place.name));
        EXPECT_EQ(place.control->pos(), place.position) << place.name;
    }
    EXPECT_EQ(show.Panel1->size(), QSize(180, 121));
    EXPECT_EQ(show.Label3D1->width(), 176);
    EXPECT_EQ(show.Label3D2->size(), QSize(176, 16));
    EXPECT_EQ(show.Button1->size(), QSize(97, 21));
    EXPECT_EQ(show.Button1->text(), QStringLiteral("Угу!"));
    EXPECT_TRUE(show.Button1->isDefault());

    struct Heading {
        ui::TLabel3D* label;
        QString caption;
        ui::TColor color;
    };
    for (const Heading& heading :
         std::vector<Heading>{{show.Label3D1, QStringLiteral("Убрано:"), ui::clGreen},
                              {show.Label3D2, QStringLiteral("Не убрано:"), ui::clRed}}) {
        EXPECT_EQ(heading.label->caption(), heading.caption);
        EXPECT_EQ(heading.label->fontColor(), heading.color);
        EXPECT_EQ(heading.label->bevel(), ui::bvRaised);
        EXPECT_EQ(heading.label->shadowSize(), 1);
        EXPECT_EQ(heading.label->alignment(), ui::taCenter);
        EXPECT_TRUE(heading.label->font().bold());
        EXPECT_EQ(heading.label->font().pixelSize(), 13);
    }
    // The numbers line up: the three captions of a section are equally long, monospaced.
    for (QLabel* label : {show.Label1, show.Label2, show.Label5, show.Label3, show.Label4}) {
        EXPECT_EQ(label->text().size(), 7);
        EXPECT_TRUE(QFontInfo(label->font()).fixedPitch()) << label->objectName().toStdString();
        EXPECT_EQ(label->font().pixelSize(), 12);
    }
}

TEST_F(purge_summary, EnterAndEscapeBothClose) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        ::purge::TFShow show;
        show.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&show));
        QTest::keyClick(&show, key);
        EXPECT_FALSE(show.isVisible()) << key;
    }
}

TEST_F(purge_summary, CaptionsGrowWithTheirNumbers) {
    ::purge::TFShow show;
    const int before = show.Label5->width();
    ::purge::TFShow::ExtendCaption(*show.Label5, QStringLiteral("123456789 Kb"));
    EXPECT_EQ(show.Label5->text(), QStringLiteral("Размер: 123456789 Kb"));
    EXPECT_GT(show.Label5->width(), before);
    EXPECT_EQ(show.Label5->pos(), QPoint(5, 48));
    EXPECT_EQ(show.size(), QSize(180, 158));
}

TEST_F(purge, SecondPurgeShowsOnlyItsOwnNumbers) {
    setAlert(false);
    testsupport::writeFile(tmp("a/b.tmp"), std::string(2048, 'x'));
    const Outcome first = run();
    ASSERT_TRUE(first.summary.has_value());
    EXPECT_EQ(*first.summary, summaryOf(1, 1, 2, 0, 0));
    testsupport::writeFile(tmp("c.tmp"), "x");
    const Outcome second = run();
    ASSERT_TRUE(second.summary.has_value());
    EXPECT_EQ(*second.summary, summaryOf(0, 1, 0, 0, 0));
}

} // namespace
