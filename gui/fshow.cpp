// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/fshow.h"

#include "gui/bevels.h"
#include "gui/fonts.h"
#include "gui/label3d.h"
#include "gui/tcolor.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace purge {

namespace {

QWidget* addBevel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* bevel = new ui::TopLineBevel(parent);
    bevel->setObjectName(QLatin1String(name));
    bevel->setGeometry(geometry);
    return bevel;
}

QLabel* addCountLabel(QWidget* parent, const char* name, const QString& caption, int top) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(ui::pixelFont(QStringLiteral("Courier New"), 12));
    label->move(5, top);
    label->adjustSize();
    return label;
}

ui::TLabel3D* addHeading(QWidget* parent, const char* name, const QString& caption,
                         ui::TColor color) {
    auto* heading = new ui::TLabel3D(parent);
    heading->setObjectName(QLatin1String(name));
    heading->setFont(ui::pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    heading->setFontColor(color);
    heading->setAlignment(ui::taCenter);
    heading->setCaption(caption);
    return heading;
}

} // namespace

TFShow::TFShow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FShow"));
    setWindowTitle(QCoreApplication::translate("PurgeSummary", "Отчет"));
    setFont(ui::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(ClientWidth, ClientHeight);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // A sunken frame around a raised one.
    Panel1 = new ui::BevelPanel(ui::BevelCut::Lowered, ui::BevelCut::Raised, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 180, 121);

    // Aligned to the panel's top: the width follows the panel, the height the text.
    Label3D1 = addHeading(Panel1, "Label3D1",
                          QCoreApplication::translate("PurgeSummary", "Убрано:"), ui::clGreen);
    Label3D1->setTextLayout(ui::tlCenter);
    Label3D1->setGeometry(2, 2, 176, Label3D1->height());
    Label3D1->setAutoSize(false);

    Bevel1 = addBevel(Panel1, "Bevel1", QRect(2, Label3D1->geometry().bottom() + 1, 176, 7));
    Label1 =
        addCountLabel(Panel1, "Label1", QCoreApplication::translate("PurgeSummary", "Папок :"), 24);
    Label2 =
        addCountLabel(Panel1, "Label2", QCoreApplication::translate("PurgeSummary", "Файлов:"), 36);
    Bevel2 = addBevel(Panel1, "Bevel2", QRect(2, 64, 176, 5));

    Button1 = new QPushButton(QCoreApplication::translate("PurgeSummary", "Угу!"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(41, 132, 97, 21);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TFShow::Button1Click);

    Label3D2 = addHeading(Panel1, "Label3D2",
                          QCoreApplication::translate("PurgeSummary", "Не убрано:"), ui::clRed);
    Label3D2->setAutoSize(false);
    Label3D2->setGeometry(2, 66, 176, 16);

    Bevel3 = addBevel(Panel1, "Bevel3", QRect(2, 82, 176, 5));
    Label3 =
        addCountLabel(Panel1, "Label3", QCoreApplication::translate("PurgeSummary", "Папок :"), 88);
    Label4 = addCountLabel(Panel1, "Label4", QCoreApplication::translate("PurgeSummary", "Файлов:"),
                           100);
    Label5 =
        addCountLabel(Panel1, "Label5", QCoreApplication::translate("PurgeSummary", "Размер:"), 48);
    Button1->setFocus();
}

void TFShow::Button1Click() {
    done(QDialog::Accepted);
}

void TFShow::ExtendCaption(QLabel& label, const QString& tail) {
    label.setText(label.text() + QLatin1Char(' ') + tail);
    label.adjustSize();
}

void TFShow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace purge
