// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/helpform.h"

#include "gui/bevels.h"
#include "gui/fonts.h"
#include "gui/label3d.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace ui {

namespace {

TLabel3D* addLine(QWidget* parent, const char* name, const QString& caption, QPoint at,
                  TColor color) {
    auto* line = new TLabel3D(parent);
    line->setObjectName(QLatin1String(name));
    line->setFont(pixelFont(QStringLiteral("Courier New"), 13, true));
    line->setFontColor(color);
    line->setBevel(bvLowered);
    line->setShadowSize(1);
    line->move(at);
    line->setCaption(caption); // auto-sized to the text
    return line;
}

} // namespace

THelpForm::THelpForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QCoreApplication::translate("HelpWindow", "Command string options (sic!)"));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(ClientWidth, ClientHeight);

    Button1 = new QPushButton(QCoreApplication::translate("HelpWindow", "I'm read it"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(127, 96, 75, 25);
    // Not the default button: Enter and Space press it because it holds the focus.
    Button1->setDefault(false);
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Label3D1 = addLine(this, "Label3D1",
                       QCoreApplication::translate("HelpWindow", "Usage:  ZIRUDA [options], where"),
                       QPoint(16, 16), clNavy);
    Label3D2 =
        addLine(this, "Label3D2", QCoreApplication::translate("HelpWindow", "-? - this help"),
                QPoint(71, 32), clWindowText);
    Label3D3 =
        addLine(this, "Label3D3", QCoreApplication::translate("HelpWindow", "-T - clear TEMP dir"),
                QPoint(71, 48), clWindowText);
    Label3D4 = addLine(this, "Label3D4",
                       QCoreApplication::translate("HelpWindow", "-E - batch erase TEMP filez"),
                       QPoint(71, 64), clWindowText);

    Bevel1 = new BoxBevel(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(8, 8, 313, 81);
    Bevel1->lower(); // a frame around the lines, never over them
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Button1->setFocus();
}

void THelpForm::keyPressEvent(QKeyEvent* event) {
    // No button is the cancel button: Escape does nothing.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void THelpForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace ui
