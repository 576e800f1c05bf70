// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/optionform.h"

#include "core/batchentry.h"
#include "core/settingsstore.h"
#include "gui/bevels.h"
#include "gui/fonts.h"
#include "gui/guard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <array>
#include <memory>
#include <qdrawutil.h>

namespace settings {

namespace {

// Line breaks inside the program's messages.
const QString LineBreak = QStringLiteral("\n\r");

// The text of an error the store handed back instead of raising it.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Masks that would take the system with them; Add refuses exactly these texts.
const std::array<QString, 6> ForbiddenMasks = {
    QStringLiteral("*.exe"), QStringLiteral("*.com"), QStringLiteral("*.bat"),
    QStringLiteral("*.sys"), QStringLiteral("*.*"),   QStringLiteral("*.drv"),
};

// A group box drawn as on the original desktop: an etched frame whose top line runs through
// the middle of the caption, so that the controls placed 16 pixels down sit inside it.
class EtchedGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int top = metrics.height() / 2;
        qDrawShadeRect(&painter, QRect(0, top, width(), height() - top), palette(), true, 1);
        const QRect caption(8, 0, metrics.horizontalAdvance(title()), metrics.height());
        painter.fillRect(caption, palette().window());
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, title());
    }
};

} // namespace

TOptionForm::TOptionForm(ui::Services& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("OptionForm"));
    setWindowTitle(QCoreApplication::translate("SettingsDialog", "Настройки"));
    // A fixed single border without any border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(ui::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(ClientWidth, ClientHeight);
    createControls();
    setTabOrder();
    const QScreen* screen = parent ? parent->screen() : this->screen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

TOptionForm::~TOptionForm() = default;

QPushButton* TOptionForm::addButton(const char* name, const QRect& place, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    // No button is the default: Enter in the edit must not add or apply anything.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QCheckBox* TOptionForm::addCheckBox(QWidget* container, const char* name, const QRect& place,
                                    const QString& caption, const QString& hint) {
    auto* box = new QCheckBox(caption, container);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    box->setToolTip(hint);
    return box;
}

void TOptionForm::createControls() {
    Label2 = new QLabel(
        QCoreApplication::translate("SettingsDialog", "Введите типы файлов, которые вам не нужны"),
        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(4, 4, 145, 29);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setWordWrap(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(4, 36, 145, 21);
    connect(Edit1, &QLineEdit::textEdited, this, &TOptionForm::Edit1Edited);
    Label2->setBuddy(Edit1); // the prompt names the edit for a screen reader

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setGeometry(4, 64, 145, 186);
    CheckListBox1->setToolTip(
        QCoreApplication::translate("SettingsDialog", "Отметьте галочкой, какие удалять"));
    CheckListBox1->setAccessibleName(QCoreApplication::translate("SettingsDialog", "Типы файлов"));
    CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    CheckListBox1->setUniformItemSizes(true);
    // A click on the item already selected shows its text again as well.
    connect(CheckListBox1, &QListWidget::itemSelectionChanged, this,
            &TOptionForm::CheckListBox1Click);
    connect(CheckListBox1, &QListWidget::itemClicked, this, &TOptionForm::CheckListBox1Click);

    Button1 = addButton("Button1", QRect(156, 56, 73, 25),
                        QCoreApplication::translate("SettingsDialog", "Добавить"));
    connect(Button1, &QPushButton::clicked, this, &TOptionForm::Button1Click);
    Button2 = addButton("Button2", QRect(156, 92, 73, 25),
                        QCoreApplication::translate("SettingsDialog", "Удалить"));
    connect(Button2, &QPushButton::clicked, this,
            ui::guardedSlot(services_.boxes, this, &TOptionForm::Button2Click));
    Button3 = addButton("Button3", QRect(102, 254, 75, 25),
                        QCoreApplication::translate("SettingsDialog", "Применить"));
    connect(Button3, &QPushButton::clicked, this,
            ui::guardedSlot(services_.boxes, this, &TOptionForm::Button3Click));
    Button4 = addButton("Button4", QRect(222, 254, 75, 25),
                        QCoreApplication::translate("SettingsDialog", "Отмена"));
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

    Panel1 = new ui::BevelPanel(ui::BevelCut::Raised, ui::BevelCut::Lowered, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(236, 4, 161, 245);

    CheckBox1 = addCheckBox(
        Panel1, "CheckBox1", QRect(10, 12, 133, 17),
        QCoreApplication::translate("SettingsDialog", "показывать заставку"),
        QCoreApplication::translate("SettingsDialog", "Показ заставки во время запуска"));
    CheckBox2 = addCheckBox(Panel1, "CheckBox2", QRect(10, 32, 141, 17),
                            QCoreApplication::translate("SettingsDialog", "слежение за отчетом"),
                            QCoreApplication::translate("SettingsDialog", "Прокручивать отчет"));
    CheckBox3 = addCheckBox(Panel1, "CheckBox3", QRect(10, 52, 129, 17),
                            QCoreApplication::translate("SettingsDialog", "предупреждать об"));
    Label1 = new QLabel(QCoreApplication::translate("SettingsDialog", "очистке TMP"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(28, 68, 66, 13);
    // The caption runs on in the label below the box; a screen reader hears both lines.
    CheckBox3->setAccessibleName(CheckBox3->text() + QLatin1Char(' ') + Label1->text());
    Label1->setBuddy(CheckBox3);
    CheckBox6 =
        addCheckBox(Panel1, "CheckBox6", QRect(10, 82, 143, 17),
                    QCoreApplication::translate("SettingsDialog", "подтверждать удаление"),
                    QCoreApplication::translate("SettingsDialog",
                                                "Подтверждать удаление каждого удаляемого файла"));

    GroupBox1 = new EtchedGroupBox(
        QCoreApplication::translate("SettingsDialog", " - Автоматизация - "), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 124, 145, 113);
    GroupBox1->setToolTip(
        QCoreApplication::translate("SettingsDialog", "Выполняется очистка при запуске Windows"));
    CheckBox4 = addCheckBox(GroupBox1, "CheckBox4", QRect(8, 16, 129, 17),
                            QCoreApplication::translate("SettingsDialog", "автоуборка файлов"));
    CheckBox5 = addCheckBox(GroupBox1, "CheckBox5", QRect(8, 36, 129, 17),
                            QCoreApplication::translate("SettingsDialog", "автоочистка TMP"));
}

void TOptionForm::setTabOrder() {
    const std::array<QWidget*, 12> order = {Edit1,     CheckListBox1, Button1,   Button2,
                                            Button3,   Button4,       CheckBox1, CheckBox2,
                                            CheckBox3, CheckBox4,     CheckBox5, CheckBox6};
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TOptionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
    ui::runGuarded(services_.boxes, [this] { FormActivate(); });
}

void TOptionForm::keyPressEvent(QKeyEvent* event) {
    // Enter presses the button that has the focus, and nothing else.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TOptionForm::Edit1Edited(const QString& text) {
    const QString lower = text.toLower();
    if (lower == text)
        return;
    const int cursor = Edit1->cursorPosition();
    Edit1->setText(lower);
    // Lowering can change the length (a few letters fold to two); keep the cursor after the
    // same characters.
    Edit1->setCursorPosition(
        qBound(0, cursor + int(lower.size() - text.size()), int(lower.size())));
}

void TOptionForm::FormActivate() {
    // Each value on its own: one that cannot be read keeps its default and is reported, and
    // costs nothing else, above all not the mask list.
    QStringList problems;
    loadSettings(problems);
    loadBatchOptions(problems);
    problems.removeDuplicates();
    if (!problems.isEmpty())
        services_.boxes.message(problems.join(LineBreak));
}

void TOptionForm::loadSettings(QStringList& problems) {
    std::unique_ptr<Settings> store;
    try {
        store = std::make_unique<Settings>();
    } catch (const SettingsError&) {
        // Nothing could be read, so nothing may be written either: an Apply would put the
        // defaults over whatever the store holds.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        throw;
    }
    const auto load = [&](QCheckBox* box, const char* name, bool defaultValue) {
        box->setChecked(defaultValue);
        try {
            box->setChecked(store->readBool("", name, defaultValue));
        } catch (const SettingsError& error) {
            problems << QString::fromUtf8(error.what());
        }
    };
    load(CheckBox1, "ShowAbout", true);
    load(CheckBox2, "SReport", true);
    load(CheckBox3, "AlertTMP", true);
    load(CheckBox6, "ConfirmEach", false);
    std::vector<MaskEntry> masks;
    std::vector<std::exception_ptr> errors;
    readMaskList(*store, masks, errors);
    for (const std::exception_ptr& error : errors)
        problems << errorText(error);
    const QSignalBlocker quiet(CheckListBox1);
    CheckListBox1->clear();
    for (const MaskEntry& entry : masks)
        addMask(QString::fromStdString(entry.mask), entry.checked);
    Edit1->clear();
}

void TOptionForm::loadBatchOptions(QStringList& problems) {
    RunKey run;
    BatchOptions options;
    try {
        options = parseBatchCommand(run.readText(BatchValueName));
    } catch (const SettingsError& error) {
        problems << QString::fromUtf8(error.what());
    }
    CheckBox4->setChecked(options.clean);
    CheckBox5->setChecked(options.purge);
}

void TOptionForm::Button1Click() {
    const QString mask = Edit1->text();
    for (const QString& forbidden : ForbiddenMasks) {
        if (mask == forbidden) {
            for (int i = 0; i < 3; ++i)
                services_.beeper.beep();
            // "?\?" keeps the compiler from reading "??!" as a trigraph.
            services_.boxes.message(
                QCoreApplication::translate(
                    "SettingsDialog", "Вы что, с ума сошли - удалять файлы по маске [%1] ?\?!")
                    .arg(mask));
            return;
        }
    }
    if (mask.isEmpty()) {
        services_.beeper.beep();
        return;
    }
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        if (CheckListBox1->item(row)->text().compare(mask, Qt::CaseInsensitive) == 0) {
            services_.beeper.beep();
            return;
        }
    }
    addMask(mask, false);
}

void TOptionForm::addMask(const QString& mask, bool checked) {
    auto* item = new QListWidgetItem(mask, CheckListBox1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Lines of a fixed height, so that the list shows a whole number of them.
    item->setSizeHint(QSize(1, ItemHeight));
}

int TOptionForm::selectedRow() const {
    const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
    if (selected.isEmpty())
        throw ListIndexError(-1);
    return CheckListBox1->row(selected.front());
}

void TOptionForm::Button2Click() {
    if (CheckListBox1->count() == 0 || Edit1->text().isEmpty()) {
        services_.beeper.beep();
        return;
    }
    CheckListBox1->setFocus(Qt::OtherFocusReason);
    const int row = selectedRow();
    if (CheckListBox1->item(row)->text() != Edit1->text()) {
        services_.beeper.beep();
        return;
    }
    // Removing leaves nothing selected, and the edit keeps its text.
    const QSignalBlocker quiet(CheckListBox1);
    std::unique_ptr<QListWidgetItem> removed(CheckListBox1->takeItem(row));
    CheckListBox1->clearSelection();
    CheckListBox1->setCurrentItem(nullptr);
}

void TOptionForm::CheckListBox1Click() {
    const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
    if (!selected.isEmpty())
        Edit1->setText(selected.front()->text());
}

void TOptionForm::Button3Click() {
    // The switches and the mask list as one transaction: a failure anywhere leaves the store as
    // it was, never with a list cut short.
    SettingsBatch batch;
    batch.writeBool("", "ShowAbout", CheckBox1->isChecked());
    batch.writeBool("", "SReport", CheckBox2->isChecked());
    batch.writeBool("", "AlertTMP", CheckBox3->isChecked());
    batch.writeBool("", "ConfirmEach", CheckBox6->isChecked());
    std::vector<MaskEntry> masks;
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        const QListWidgetItem* item = CheckListBox1->item(row);
        masks.push_back({item->text().toStdString(), item->checkState() == Qt::Checked});
    }
    writeMaskList(batch, masks);
    // The logon entry lives outside the store, so the two cannot share a transaction: the entry
    // is written first, and put back as it was when the settings then cannot be written.
    RunKey run;
    const BatchOptions options{CheckBox4->isChecked(), CheckBox5->isChecked()};
    const std::string before = run.readText(BatchValueName);
    if (options.clean || options.purge)
        run.writeText(BatchValueName, batchCommand(programFolder(services_.drives), options));
    else
        run.deleteValue(BatchValueName);
    try {
        Settings store;
        store.commit(batch);
    } catch (...) {
        if (before.empty())
            run.deleteValue(BatchValueName);
        else
            run.writeText(BatchValueName, before);
        throw;
    }
    run.close();
    accept();
}

void showOptionDialog(ui::Services& services, QWidget* owner) {
    TOptionForm dialog(services, owner);
    dialog.exec();
}

} // namespace settings
