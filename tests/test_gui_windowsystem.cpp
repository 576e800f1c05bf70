// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT

// What the window system receives from the program: the exact captions, the icon and the
// window class, and questions that take the keyboard when they appear. The tests run on the
// offscreen platform, and once more against a real X server without a window manager, where
// the captions are read back from the server and nobody but the program moves the focus.

#include "gui/messageboxes.h"
#include "tests/support/windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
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

// The window manager matches the window to its desktop entry by the window class, and shows
// the icon the window carries.
TEST_F(WindowSystemTest, WindowCarriesTheIconAndTheClassOfTheDesktopEntry) {
    QFile entry(QStringLiteral(ZIRUDA_SOURCE_DIR "/app/ziruda.desktop.in"));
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

    if (!onX11()) {
        // The X11 platform takes the class from the application name.
        EXPECT_EQ(QCoreApplication::applicationName(), entryClass);
        return;
    }
    const QStringList wmClass = xProperty(window, "WM_CLASS");
    ASSERT_EQ(wmClass.size(), 2) << wmClass.join(u',').toStdString();
    EXPECT_EQ(wmClass[1], entryClass);
    EXPECT_FALSE(xProperty(window, "_NET_WM_ICON").isEmpty()) << "no icon for the window manager";
}

// An X server of our own, without a window manager, for the time of one test.
class VirtualXServer {
public:
    VirtualXServer() {
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The server picks a free display itself and writes its number to the given descriptor.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1024x768x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.endsWith('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~VirtualXServer() {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(5000);
    }
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    std::optional<QString> display() const {
        return display_.isEmpty() ? std::nullopt : std::optional(display_);
    }

private:
    QProcess server_;
    QString display_;
};

TEST(WindowSystem, AllOfTheAboveOnARealXServerWithoutAWindowManager) {
    if (onX11())
        GTEST_SKIP() << "this is the run on the X server";
    for (const char* tool : {"Xvfb", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (packages xvfb and x11-utils)";
    VirtualXServer server;
    ASSERT_TRUE(server.display().has_value()) << "Xvfb did not start";

    QProcess run;
    QProcessEnvironment env = utf8Environment();
    env.insert(QStringLiteral("DISPLAY"), *server.display());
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

} // namespace
