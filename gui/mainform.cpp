// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/mainform.h"

#include "core/drivelist.h"
#include "core/drivemarks.h"
#include "core/reportmodel.h"
#include "core/settingsstore.h"
#include "engine/journalrecorder.h"
#include "engine/passstate.h"
#include "gui/aboutbox.h"
#include "gui/apptitle.h"
#include "gui/artwork.h"
#include "gui/fonts.h"
#include "gui/guard.h"
#include "gui/helpform.h"
#include "gui/optionform.h"
#include "gui/programicon.h"
#include "gui/purge.h"
#include "gui/reportgrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace app {

namespace {

constexpr int ControlBarHeight = 62;
constexpr int StatusBarHeight = 22;
constexpr int DriveListWidth = 63;
constexpr int ButtonWidth = 51;
constexpr int ButtonHeight = 56;
constexpr int RowHeight = 18;
// The two commands that only a toolbar button reaches get keys of their own, which work while
// their button is enabled: the stop while a pass runs, the purge while none does.
const QKeySequence StopKey(Qt::Key_Escape);
const QKeySequence PurgeKey(Qt::CTRL | Qt::Key_T);

} // namespace

TForm1::TForm1(ui::Services& services, QWidget* parent)
    : QMainWindow(parent), services_(services), batch_(*this, services.parameters) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("SUPER TREBO"));
    // Minimised, the window is named by the application title, as in the task bar.
    setWindowIconText(ui::ApplicationTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(ui::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    createMenu();
    createControls();
    // A single fixed border: the window keeps its designed client area.
    setFixedSize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ui::runGuarded(services_.boxes, [this] {
        try {
            FormCreate();
        } catch (...) {
            settingsFailedAtCreate_ = true;
            throw;
        }
    });
}

// A pass still running stops and is waited for before the window's parts go.
TForm1::~TForm1() {
    pass_.reset();
}

void TForm1::createMenu() {
    auto action = [this](QMenu* menu, const char* name, const QString& text,
                         const QKeySequence& shortcut, void (TForm1::*handler)()) {
        QAction* item = menu->addAction(text);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(shortcut);
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* work = bar->addMenu(QCoreApplication::translate("MainWindow", "&Работа"));
    work->setObjectName(QStringLiteral("N1"));
    N2 = action(work, "N2", QCoreApplication::translate("MainWindow", "Поиск"),
                QKeySequence(Qt::Key_F3), &TForm1::N2Click);
    N3 = action(work, "N3", QCoreApplication::translate("MainWindow", "Очистка"),
                QKeySequence(Qt::Key_F8), &TForm1::N3Click);
    work->addSeparator()->setObjectName(QStringLiteral("N4"));
    N5 = action(work, "N5", QCoreApplication::translate("MainWindow", "Выход"),
                QKeySequence(Qt::ALT | Qt::Key_X), &TForm1::N5Click);
    QMenu* options = bar->addMenu(QCoreApplication::translate("MainWindow", "Опции"));
    options->setObjectName(QStringLiteral("N10"));
    N9 = action(options, "N9", QCoreApplication::translate("MainWindow", "Настройки"),
                QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::N9Click);
    QMenu* help = bar->addMenu(QStringLiteral("&?"));
    help->setObjectName(QStringLiteral("N6"));
    N8 = action(help, "N8", QCoreApplication::translate("MainWindow", "Помощь"),
                QKeySequence(Qt::Key_F1), &TForm1::N8Click);
    help->addSeparator()->setObjectName(QStringLiteral("N11"));
    N7 = action(help, "N7", QCoreApplication::translate("MainWindow", "О программе..."),
                QKeySequence(), &TForm1::N7Click);
    // The drop-down menus are windows of their own and would take the desktop's font.
    for (QMenu* menu : {work, options, help})
        menu->setFont(bar->font());
}

QToolButton* TForm1::addToolButton(const char* name, const QString& hint, const QIcon& icon,
                                   void (TForm1::*handler)(), const QKeySequence& key) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // A picture alone says nothing to a screen reader: the hint names the button, and the
    // description adds the key that reaches the same command.
    button->setAccessibleName(hint);
    button->setAccessibleDescription(key.isEmpty() ? hint
                                                   : hint + QStringLiteral(" (") +
                                                         key.toString(QKeySequence::NativeText) +
                                                         QLatin1Char(')'));
    button->setIcon(icon);
    button->setAutoRaise(true); // flat until the mouse is over it
    button->setFixedSize(ButtonWidth, ButtonHeight);
    button->setIconSize(QSize(ButtonWidth - 2, ButtonHeight - 2));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, handler);
    ToolBar1->layout()->addWidget(button);
    return button;
}

void TForm1::addBevel(const char* name) {
    auto* bevel = new QFrame(ToolBar1);
    bevel->setObjectName(QLatin1String(name));
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedSize(2, ButtonHeight);
    ToolBar1->layout()->addWidget(bevel);
}

void TForm1::createControls() {
    setWindowIcon(ui::programIcon());
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight - StatusBarHeight);
    setCentralWidget(client);

    ControlBar1 = new QFrame(client);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    ControlBar1->setFrameShape(QFrame::StyledPanel);
    ControlBar1->setFrameShadow(QFrame::Raised);
    ControlBar1->setGeometry(0, 0, ClientWidth, ControlBarHeight);

    ToolBar1 = new QWidget(ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    ToolBar1->setGeometry(2, (ControlBarHeight - ButtonHeight) / 2, ClientWidth - 4, ButtonHeight);

    using namespace ui;
    SpeedButton2 =
        addToolButton("SpeedButton2", QCoreApplication::translate("MainWindow", "Уборка мусора"),
                      buttonIcon(broomPicture(), greyCopy(broomPicture())),
                      &TForm1::SpeedButton2Click, N3->shortcut());
    addBevel("Bevel1");
    SpeedButton4 =
        addToolButton("SpeedButton4",
                      QCoreApplication::translate("MainWindow", "Очистить папку временных файлов"),
                      buttonIcon(wasteBinPicture(), greyCopy(wasteBinPicture())),
                      &TForm1::SpeedButton4Click, PurgeKey);
    SpeedButton4->setShortcut(PurgeKey);
    addBevel("Bevel2");
    SpeedButton11 = addToolButton("SpeedButton11",
                                  QCoreApplication::translate("MainWindow", "Остановить очистку"),
                                  buttonIcon(stopSignPicture(), greyCopy(stopSignPicture())),
                                  &TForm1::SpeedButton11Click, StopKey);
    SpeedButton11->setShortcut(StopKey);
    SpeedButton11->setEnabled(false);
    addBevel("Bevel3");
    // One picture: the toolkit draws its disabled look.
    SpeedButton1 =
        addToolButton("SpeedButton1", QCoreApplication::translate("MainWindow", "Настройки"),
                      QIcon(settingsPicture()), &TForm1::SpeedButton1Click, N9->shortcut());
    addBevel("Bevel4");
    Image1 = new QLabel(ToolBar1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(251, ButtonHeight);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(bannerPicture());
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setAccessibleName(QStringLiteral("Super Trebo"));
    ToolBar1->layout()->addWidget(Image1);
    addBevel("Bevel5");
    SpeedButton3 = addToolButton("SpeedButton3", QCoreApplication::translate("MainWindow", "Выход"),
                                 buttonIcon(exitPicture(), greyCopy(exitPicture())),
                                 &TForm1::SpeedButton3Click, N5->shortcut());
    row->addStretch();

    const int bodyHeight = ClientHeight - StatusBarHeight - ControlBarHeight;
    CheckListBox1 = new QListWidget(client);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setGeometry(0, ControlBarHeight, DriveListWidth, bodyHeight);
    CheckListBox1->setFont(ui::pixelFont(QStringLiteral("MS Sans Serif"), 8));
    CheckListBox1->setSortingEnabled(true);
    CheckListBox1->setUniformItemSizes(true);
    CheckListBox1->setAccessibleName(QCoreApplication::translate("MainWindow", "Диски"));
    CheckListBox1->setAccessibleDescription(
        QCoreApplication::translate("MainWindow", "Отмеченные диски проходят поиск и очистку"));
    connect(CheckListBox1, &QListWidget::itemChanged, this,
            [this] { runGuarded(&TForm1::CheckListBox1ClickCheck); });

    // Scratch storage of the pass, lying behind the report and never seen.
    ListBox2 = new QListWidget(client);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setGeometry(DriveListWidth, ControlBarHeight, ClientWidth - DriveListWidth,
                          bodyHeight);
    ListBox2->hide();

    reportModel_ = new scan::ReportModel(this);
    StringGrid1 = new scan::ReportGrid(client);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(DriveListWidth, ControlBarHeight, ClientWidth - DriveListWidth,
                             bodyHeight);
    StringGrid1->setModel(reportModel_);
    StringGrid1->setFont(ui::pixelFont(QStringLiteral("Courier New"), 11));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    // Fixed row heights keep a report of a million lines as quick to scroll as a short one.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setMinimumSectionSize(RowHeight);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setColumnWidth(0, scan::ReportLog::DefaultColumnWidth);
    StringGrid1->setAccessibleName(QCoreApplication::translate("MainWindow", "Отчет"));
    // No lines between the rows.
    StringGrid1->setShowGrid(false);
    StringGrid1->setWordWrap(false);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    StringGrid1->raise();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(StatusBarHeight);
    StatusBar1->setAccessibleName(QCoreApplication::translate("MainWindow", "Строка состояния"));
    setStatusBar(StatusBar1);

    report_ = std::make_unique<scan::ReportLog>(*StringGrid1, *reportModel_, *StatusBar1);
}

void TForm1::runGuarded(void (TForm1::*handler)()) {
    ui::runGuarded(services_.boxes, [this, handler] { (this->*handler)(); });
}

void TForm1::FormCreate() {
    {
        settings::Settings store;
        settings::writeFirstRunDefaults(store);
    }
    for (const QString& drive : settings::listedDrives(services_.drives)) {
        auto* entry = new QListWidgetItem(drive);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
        CheckListBox1->addItem(entry);
    }
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
        activated_ = true;
        // Once the activation has been delivered, so that the splash or a batch job does not
        // run inside it.
        QTimer::singleShot(0, this, [this] { runGuarded(&TForm1::FormActivate); });
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window started at logon may never be made active (a desktop's focus-stealing
    // prevention), and its batch job must run all the same.
    QTimer::singleShot(ActivationGraceMs, this, [this] {
        if (!activated_)
            runGuarded(&TForm1::FormActivate);
    });
}

void TForm1::restoreDriveMarks() {
    settings::Settings store;
    // A mark made for another folder than the letter names now shows unchecked.
    const std::vector<marks::DriveMark> stored = marks::readDriveMarks(store, services_.drives);
    // Restoring the marks is not a toggle by the user: nothing is written back.
    const QSignalBlocker quiet(CheckListBox1);
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        QListWidgetItem* item = CheckListBox1->item(row);
        const char letter = item->text().front().toLatin1();
        const auto mark = std::find_if(stored.begin(), stored.end(),
                                       [letter](const auto& m) { return m.letter == letter; });
        const bool checked = mark != stored.end() && mark->state == marks::MarkState::Honoured;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TForm1::FormActivate() {
    activated_ = true;
    // Closed before its first activation (a signal at start-up): nothing more to do.
    if (closing_)
        return;
    const bool batch = batch_.isBatch();
    try {
        restoreDriveMarks();
    } catch (const std::exception& error) {
        // A batch run whose settings cannot be read cannot do its job: it ends at once and
        // says so in its exit status (its message was shown when the window was made).
        if (!batch || !settingsFailedAtCreate_)
            services_.boxes.message(QString::fromUtf8(error.what()));
        if (batch) {
            batch_.noteOutcome(false, false);
            requestClose();
        }
        return;
    }
    CheckListBox1->viewport()->update();
    batch_.runSwitches();
    // Any parameter at all, switch or not, keeps the splash away.
    bool splash = false;
    {
        settings::Settings store;
        splash = store.readBool("", "ShowAbout", true) && services_.parameters.isEmpty();
    }
    if (splash)
        N7Click();
}

void TForm1::enterBatchMode(bool cleaning) {
    BatchMode = true;
    if (cleaning) {
        ControlBar1->hide();
        StringGrid1->hide();
        ListBox2->hide();
    }
    showMinimized();
}

scan::RunningPass* TForm1::startCleaningPass() {
    N3Click();
    return pass_.get();
}

void TForm1::requestClose() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

int TForm1::skippedDrives() {
    settings::Settings store;
    std::vector<marks::DriveMark> listed;
    for (const marks::DriveMark& mark : marks::readDriveMarks(store, services_.drives)) {
        const QString text = QString(QLatin1Char(mark.letter)) + QLatin1Char(':');
        if (!CheckListBox1->findItems(text, Qt::MatchExactly).isEmpty())
            listed.push_back(mark);
    }
    store.close();
    return marks::reportSkipped(
        listed,
        [this](const std::string& text) { services_.boxes.message(QString::fromStdString(text)); },
        services_.journal);
}

void TForm1::ShowHelpWindow() {
    ui::THelpForm help(this);
    help.exec();
}

void TForm1::CheckListBox1ClickCheck() {
    // Every listed drive's mark in one transaction: the marks are stored as one set. A mark
    // still kept for another folder (shown unchecked) stays for that folder.
    settings::Settings store;
    std::vector<marks::DriveMark> stored = marks::readDriveMarks(store, services_.drives);
    settings::SettingsBatch batch;
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        const QListWidgetItem* item = CheckListBox1->item(row);
        const char letter = item->text().front().toLatin1();
        const platform::Drive* drive = services_.drives.drive(letter);
        if (!drive)
            continue;
        const bool checked = item->checkState() == Qt::Checked;
        const auto mark = std::find_if(stored.begin(), stored.end(),
                                       [letter](const auto& m) { return m.letter == letter; });
        if (!checked && mark != stored.end() && mark->state == marks::MarkState::FolderChanged)
            continue;
        marks::writeDriveMark(batch, *drive, checked);
    }
    store.commit(batch);
}

void TForm1::N2Click() {
    startPass(0);
}

void TForm1::N3Click() {
    startPass(1);
}

void TForm1::startPass(int killMode) {
    // One pass at a time: the pass state exists once.
    if (pass_) {
        services_.beeper.beep();
        return;
    }
    // Done here rather than by the worker, so that a stop asked for at once finds the report
    // of this pass.
    report_->ClearReport();
    SetBusyState();
    std::unique_ptr<scan::DeletionRecorder> recorder;
    if (killMode == 1)
        recorder = journalRecorder(false);
    pass_ = std::make_unique<scan::RunningPass>(
        scan::PassMode{killMode, BatchMode}, Pass, *this,
        scan::PassContext{services_.drives, std::make_unique<scan::StoreSettings>(),
                          services_.boxes, services_.beeper, std::move(recorder), passFolderSeam_});
    connect(pass_.get(), &scan::RunningPass::passEnded, this, [this](bool stopped) {
        if (!stopped)
            SetIdleState();
        // Not from inside the pass's own signal.
        QMetaObject::invokeMethod(
            this, [this] { pass_.reset(); }, Qt::QueuedConnection);
    });
    // A deletion question open when the pass is stopped goes away unanswered.
    connect(&pass_->gate(), &scan::PassGate::stopped, this,
            [this] { services_.boxes.closeOpenQuestion(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    closing_ = true;
    if (pass_ && !pass_->finished()) {
        closeStoppedAPass_ = true;
        pass_->stopAndWait();
    }
    QMainWindow::closeEvent(event);
}

void TForm1::SpeedButton2Click() {
    N3Click();
}

std::unique_ptr<scan::JournalRecorder> TForm1::journalRecorder(bool purge) const {
    if (!services_.journal)
        return nullptr;
    using platform::JournalJob;
    const JournalJob job =
        purge ? (BatchMode ? JournalJob::PurgeBatch : JournalJob::PurgeInteractive)
              : (BatchMode ? JournalJob::CleanBatch : JournalJob::CleanInteractive);
    return std::make_unique<scan::JournalRecorder>(*services_.journal, job, services_.drives);
}

purge::PurgeOutcome TForm1::purgeTempFolder() {
    const auto recorder = journalRecorder(true);
    return purge::SpeedButton4Click(services_, this, BatchMode, recorder.get());
}

void TForm1::SpeedButton4Click() {
    // The purge reads its warning switch from the settings, which may fail.
    ui::runGuarded(services_.boxes, [this] { purgeTempFolder(); });
}

void TForm1::SpeedButton11Click() {
    const QPointer<scan::RunningPass> pass = pass_.get();
    if (!pass || pass->finished())
        return;
    // The question comes at once; the worker parks at its next checkpoint meanwhile, however
    // long its current folder takes to read.
    pass->gate().pause();
    const bool stop = services_.boxes.informationQuestion(scan::StopQuestion());
    if (!pass || pass->finished())
        return; // the pass ended on its own meanwhile
    if (!stop) {
        pass->gate().resume();
        return;
    }
    pass->gate().stop();
    SetIdleState();
    services_.beeper.beep();
    for (const QString& line : scan::stopBanner())
        report_->AppendReportLine(line);
    report_->FollowReportTail();
    report_->ClearStatusLine();
}

void TForm1::N9Click() {
    settings::showOptionDialog(services_, this);
}

void TForm1::SpeedButton1Click() {
    N9Click();
}

void TForm1::N7Click() {
    ui::TAboutBox about(services_.shell, this);
    about.exec();
}

void TForm1::N8Click() {
    services_.beeper.beep();
    services_.boxes.message(QCoreApplication::translate(
        "MainWindow", "Извините, но в данной версии помощь все еще отсутствует!"));
}

void TForm1::N5Click() {
    close();
}

void TForm1::SpeedButton3Click() {
    close();
}

QString TForm1::checkedDriveLetters() const {
    QString letters;
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        const QListWidgetItem* item = CheckListBox1->item(row);
        if (item->checkState() == Qt::Checked)
            letters += item->text().front();
    }
    return letters;
}

void TForm1::setDriveListEnabled(bool enabled) {
    CheckListBox1->setEnabled(enabled);
}

void TForm1::setMaskScratch(const QStringList& names) {
    ListBox2->clear();
    ListBox2->addItems(names);
}

void TForm1::SetBusyState() {
    SpeedButton2->setEnabled(false);
    SpeedButton4->setEnabled(false);
    SpeedButton3->setEnabled(false);
    SpeedButton11->setEnabled(true);
}

void TForm1::SetIdleState() {
    SpeedButton2->setEnabled(true);
    SpeedButton4->setEnabled(true);
    SpeedButton3->setEnabled(true);
    CheckListBox1->setEnabled(true);
    SpeedButton11->setEnabled(false);
}

} // namespace app
