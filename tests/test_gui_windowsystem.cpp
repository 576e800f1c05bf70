// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT

// What the window system receives from the program: the exact captions, the icon and the
// window class, and questions that take the keyboard when they appear. The tests run on the
// offscreen platform, and once more against a real X server without a window manager, where
// the captions are read back from the server and nobody but the program moves the focus.

#include "gui/apptitle.h"
#include "gui/messageboxes.h"
#include "tests/support/windows.h"
#include "tests/support/xserver.h"
#include "ziruda/version.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <optional>

namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QProcessEnvironment utf8Environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// The strings of an X property of a window as the server holds it, read with xprop; empty
// when the property is not set.
QStringList xProperty(const QWidget& window, const char* name) {
    QProcess xprop;
    xprop.setProcessEnvironment(utf8Environment());
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QString::fromLatin1(name)});
    if (!xprop.waitForFinished(10000))
        return {};
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    // NAME(TYPE) = "a", "b"   or   NAME(CARDINAL) = 16, 16, ...   or   NAME:  not found.
    const qsizetype equals = line.indexOf(QStringLiteral(" = "));
    if (equals < 0)
        return {};
    const QString value = line.mid(equals + 3);
    QStringList strings;
    static const QRegularExpression quoted(QStringLiteral(R"("((?:[^"\\]|\\.)*)\")"));
    for (const auto& match : quoted.globalMatch(value))
        strings << match.captured(1);
    return strings.isEmpty() ? QStringList{value} : strings;
}

// The window a window is a transient of, by the X server's WM_TRANSIENT_FOR; 0 when none.
WId transientFor(const QWidget& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("WM_TRANSIENT_FOR")});
    if (!xprop.waitForFinished(10000))
        return 0;
    // WM_TRANSIENT_FOR(WINDOW): window id # 0x2a00005
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const auto match = id.match(QString::fromLatin1(xprop.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

// The same for a property of the root window.
QStringList rootProperty(const char* name) {
    QProcess xprop;
    xprop.setProcessEnvironment(utf8Environment());
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("-notype"), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(10000))
        return {};
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype equals = line.indexOf(QStringLiteral(" = "));
    if (equals < 0)
        return {};
    return line.mid(equals + 3).split(QStringLiteral(", "));
}

// A window manager runs when it has put its check window on the root.
bool windowManagerRuns() {
    return onX11() && !rootProperty("_NET_SUPPORTING_WM_CHECK").isEmpty();
}

// Where a window stands in the window manager's stacking order, bottom first; -1 when the
// manager does not list it.
qsizetype stackingPlace(const QWidget& window) {
    const QStringList stack = rootProperty("_NET_CLIENT_LIST_STACKING");
    for (qsizetype i = 0; i < stack.size(); ++i)
        if (stack[i].toULongLong(nullptr, 16) == window.winId())
            return i;
    return -1;
}

// A real button press and release at a point of the screen, through the X server, so that the
// window manager sees it as the user's click.
bool clickOnScreen(QPoint where) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(where.x()),
                   QString::number(where.y()), QStringLiteral("click"), QStringLiteral("1")});
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

// The caption the window system shows for a window: the X server's _NET_WM_NAME, or, on the
// offscreen platform, the title of the platform window.
QString receivedTitle(QWidget& window) {
    if (!onX11())
        return window.windowHandle() ? window.windowHandle()->title() : QString();
    return xProperty(window, "_NET_WM_NAME").value(0);
}

bool waitForFocus(const QWidget& window) {
    return QTest::qWaitFor(
        [&] {
            return window.windowHandle() && QGuiApplication::focusWindow() == window.windowHandle();
        },
        5000);
}

// Runs `act` on the first message box that opens while `ask` runs, then makes sure the box
// goes away even when `act` could not answer it, so that a failure never hangs the test.
template <typename Ask> auto whileBoxOpen(Ask ask, const std::function<void(QMessageBox&)>& act) {
    bool seen = false;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(widget);
                candidate && candidate->isVisible())
                box = candidate;
        if (!box || seen)
            return;
        seen = true;
        watcher.stop();
        if (!QTest::qWaitForWindowExposed(box))
            ADD_FAILURE() << "the box never showed";
        act(*box);
        if (QTest::qWaitFor([&] { return !box->isVisible(); }, 2000))
            return;
        ADD_FAILURE() << "the box was still open";
        box->reject();
    });
    watcher.start();
    auto result = ask();
    EXPECT_TRUE(seen) << "no box opened";
    return result;
}

// A stand-in for the main window: something that holds the keyboard before a question opens.
class OwnerWindow : public QWidget {
public:
    OwnerWindow() {
        setWindowTitle(QStringLiteral("owner"));
        auto* column = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        column->addWidget(edit);
        resize(300, 100);
        show();
        activateWindow();
        edit->setFocus();
    }
    QLineEdit* edit;
};

class WindowSystemTest : public testsupport::ProgramWindowsTest {
protected:
    ui::DesktopMessageBoxes desktop;
};

TEST_F(WindowSystemTest, WindowTitlesAreExactlyTheCaptions) {
    for (const auto& window : testsupport::programWindows(*services)) {
        SCOPED_TRACE(window.name);
        const std::unique_ptr<QWidget> widget = window.make();
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        EXPECT_EQ(widget->windowTitle(), window.title);
        EXPECT_EQ(receivedTitle(*widget), window.title);
    }
}

TEST_F(WindowSystemTest, MessageBoxTitlesAreExactlyTheirCaptions) {
    struct Row {
        const char* kind;
        std::function<bool()> ask;
        QString title;
    };
    const std::vector<Row> rows = {
        {"plain message",
         [&] {
             desktop.message(QStringLiteral("Текст"));
             return true;
         },
         QStringLiteral("Super Trebo 2000")},
        {"warning question", [&] { return desktop.warningQuestion(QStringLiteral("Удалить?")); },
         QStringLiteral("Warning")},
        {"information question",
         [&] { return desktop.informationQuestion(QStringLiteral("Остановить?")); },
         QStringLiteral("Информация")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        QString received;
        whileBoxOpen(row.ask, [&](QMessageBox& box) {
            received = receivedTitle(box);
            box.buttons().front()->click();
        });
        EXPECT_EQ(received, row.title);
    }
}

// A question takes the keyboard as it appears: Enter answers "&Да", Escape "&Нет", and the
// keys reach it without the user first clicking into it.
TEST_F(WindowSystemTest, QuestionsTakeTheKeyboardAndAnswerEnterAndEscape) {
    struct Row {
        const char* label;
        bool warning;
        Qt::Key key;
        bool answer;
    };
    const std::vector<Row> rows = {
        {"deletion question, Enter", true, Qt::Key_Return, true},
        {"deletion question, Escape", true, Qt::Key_Escape, false},
        {"stop question, Enter", false, Qt::Key_Return, true},
        {"stop question, Escape", false, Qt::Key_Escape, false},
    };
    OwnerWindow owner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        owner.activateWindow();
        ASSERT_TRUE(waitForFocus(owner)) << "the window before the question never got the keyboard";
        bool focused = false;
        const bool answer = whileBoxOpen(
            [&] {
                return row.warning ? desktop.warningQuestion(QStringLiteral("Удалить?"))
                                   : desktop.informationQuestion(QStringLiteral("Остановить?"));
            },
            [&](QMessageBox& box) {
                focused = waitForFocus(box);
                // Typed where the keyboard is, not into the box directly.
                if (QWindow* target = QGuiApplication::focusWindow())
                    QTest::keyClick(target, row.key);
            });
        EXPECT_TRUE(focused) << "the question did not get the keyboard";
        EXPECT_EQ(answer, row.answer);
        EXPECT_TRUE(owner.edit->text().isEmpty()) << "the key went to the window behind";
    }
}

// The deletion question is not modal: while it waits the main window can be used (to stop
// the pass), and closing it from there answers "&Нет".
TEST_F(WindowSystemTest, DeletionQuestionLeavesTheMainWindowUsable) {
    OwnerWindow owner;
    ASSERT_TRUE(waitForFocus(owner));
    bool ownerUsable = false;
    const bool answer =
        whileBoxOpen([&] { return desktop.warningQuestion(QStringLiteral("Удалить?")); },
                     [&](QMessageBox& box) {
                         EXPECT_TRUE(waitForFocus(box));
                         EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                         owner.activateWindow();
                         ownerUsable = waitForFocus(owner);
                         if (QWindow* target = QGuiApplication::focusWindow())
                             for (const char key : {'o', 'k'})
                                 QTest::keyClick(target, key);
                         desktop.closeOpenQuestion();
                     });
    EXPECT_TRUE(ownerUsable);
    EXPECT_EQ(owner.edit->text(), QStringLiteral("ok"));
    EXPECT_FALSE(answer);
}

// The deletion question belongs to the main window: however the user brings the main window
// forward (here a click into it, to reach the stop button), the question stays in front of it,
// so a pass waiting for an answer never looks frozen.
TEST_F(WindowSystemTest, DeletionQuestionStaysAboveItsWindow) {
    OwnerWindow owner;
    ASSERT_TRUE(waitForFocus(owner));
    desktop.setOwner(&owner);
    whileBoxOpen(
        [&] { return desktop.warningQuestion(QStringLiteral("Удалить?")); },
        [&](QMessageBox& box) {
            ASSERT_NE(box.windowHandle(), nullptr);
            EXPECT_EQ(box.windowHandle()->transientParent(), owner.windowHandle());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            if (onX11()) {
                EXPECT_EQ(transientFor(box), owner.winId());
            }
            if (windowManagerRuns()) {
                EXPECT_TRUE(waitForFocus(box));
                // A spot of the owner that the question does not cover.
                const QRect question = box.frameGeometry();
                QPoint spot;
                for (int y = 5; y < owner.height() && spot.isNull(); y += 10)
                    for (int x = 5; x < owner.width() && spot.isNull(); x += 10)
                        if (!question.contains(owner.mapToGlobal(QPoint(x, y))))
                            spot = owner.mapToGlobal(QPoint(x, y));
                ASSERT_FALSE(spot.isNull()) << "the question covers the whole owner";
                ASSERT_TRUE(clickOnScreen(spot));
                EXPECT_TRUE(waitForFocus(owner)) << "the click did not reach the owner";
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return stackingPlace(owner) >= 0 && stackingPlace(box) >= 0; }, 5000));
                // Give the manager time to restack after the click, then look.
                QTest::qWait(300);
                EXPECT_GT(stackingPlace(box), stackingPlace(owner))
                    << "the question went behind its window";
            }
            desktop.closeOpenQuestion();
        });
    desktop.setOwner(nullptr);
}

// The window manager matches the window to its desktop entry by the window class, and shows
// the icon the window carries.
TEST_F(WindowSystemTest, WindowCarriesTheIconAndTheClassOfTheDesktopEntry) {
    QFile entry(QStringLiteral(ZIRUDA_SOURCE_DIR "/app/" ZIRUDA_APPSTREAM_ID ".desktop.in"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    const auto match = QRegularExpression(QStringLiteral("^StartupWMClass=(.*)$"),
                                          QRegularExpression::MultilineOption)
                           .match(text);
    ASSERT_TRUE(match.hasMatch()) << "the desktop entry names no window class";
    const QString entryClass = match.captured(1);

    app::TForm1 window(*services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage icon = window.windowIcon().pixmap(QSize(48, 48)).toImage();
    ASSERT_FALSE(icon.isNull());
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            opaque += qAlpha(icon.pixel(x, y)) == 255;
    EXPECT_GT(opaque, icon.width() * icon.height() / 2) << "an empty icon";

    EXPECT_EQ(window.windowIconText(), ui::ApplicationTitle);
    if (!onX11()) {
        // The X11 platform takes the class from the application name.
        EXPECT_EQ(QCoreApplication::applicationName(), entryClass);
        return;
    }
    const QStringList wmClass = xProperty(window, "WM_CLASS");
    ASSERT_EQ(wmClass.size(), 2) << wmClass.join(u',').toStdString();
    EXPECT_EQ(wmClass[1], entryClass);
    EXPECT_FALSE(xProperty(window, "_NET_WM_ICON").isEmpty()) << "no icon for the window manager";
    EXPECT_EQ(xProperty(window, "_NET_WM_ICON_NAME").value(0), ui::ApplicationTitle);
}

// A window manager on the given display, for the time of one test, with its files kept in a
// folder of its own.
class WindowManager {
public:
    explicit WindowManager(const QString& display) {
        QProcessEnvironment env = utf8Environment();
        env.insert(QStringLiteral("DISPLAY"), display);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(QString::fromLatin1(name), home_.path());
        manager_.setProcessEnvironment(env);
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Now and then openbox quits at once with status 1 and no word on a server that has
        // just come up; started again it stays.
        for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
            manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            if (!manager_.waitForStarted(10000))
                return;
            running_ =
                QTest::qWaitFor(
                    [&] { return manager_.state() == QProcess::NotRunning || managing(env); },
                    10000) &&
                manager_.state() != QProcess::NotRunning;
        }
    }
    ~WindowManager() { testsupport::stopProcess(manager_); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return running_; }

private:
    // Whether a window manager has announced itself on the root window.
    static bool managing(const QProcessEnvironment& env) {
        QProcess xprop;
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
    }

    QTemporaryDir home_;
    QProcess manager_;
    bool running_ = false;
};

// Runs the tests of WindowSystemTest once more, as a program of the given X display.
void runOnDisplay(const QString& display) {
    QProcess run;
    QProcessEnvironment env = utf8Environment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=WindowSystemTest.*")});
    ASSERT_TRUE(run.waitForFinished(240000)) << "the run on the X server did not end";
    const QString output = QString::fromUtf8(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ]"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
}

TEST(WindowSystem, AllOfTheAboveOnARealXServerWithoutAWindowManager) {
    if (onX11())
        GTEST_SKIP() << "this is the run on the X server";
    for (const char* tool : {"Xvfb", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (packages xvfb and x11-utils)";
    testsupport::VirtualXServer server;
    ASSERT_TRUE(server.display().has_value()) << "Xvfb did not start";
    runOnDisplay(*server.display());
}

// Under a window manager, which stacks, focuses and raises windows on its own rules.
TEST(WindowSystem, AllOfTheAboveOnARealXServerWithAWindowManager) {
    if (onX11())
        GTEST_SKIP() << "this is the run on the X server";
    for (const char* tool : {"Xvfb", "xprop", "openbox", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool
                         << " is not installed (packages xvfb, x11-utils, openbox and xdotool)";
    testsupport::VirtualXServer server;
    ASSERT_TRUE(server.display().has_value()) << "Xvfb did not start";
    WindowManager manager(*server.display());
    ASSERT_TRUE(manager.running()) << "openbox did not start";
    runOnDisplay(*server.display());
}

} // namespace
