// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/messageboxes.h"

#include "gui/apptitle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

namespace ui {

QString displayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    return shown;
}

namespace {

QPushButton* addYesNo(QMessageBox& box) {
    QPushButton* yes =
        box.addButton(QCoreApplication::translate("MessageBoxes", "&Да"), QMessageBox::YesRole);
    QPushButton* no =
        box.addButton(QCoreApplication::translate("MessageBoxes", "&Нет"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    return yes;
}

// Makes `box` a transient of the owner's window. The box keeps no parent widget, so that it is
// still centred on the screen and not on the owner.
void keepAbove(QMessageBox& box, QWidget* owner) {
    if (!owner || !owner->isWindow())
        return;
    box.winId(); // the platform window that carries the relation
    if (QWindow* window = box.windowHandle())
        window->setTransientParent(owner->windowHandle());
}

} // namespace

void DesktopMessageBoxes::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle, displayText(text));
    box.addButton(QCoreApplication::translate("MessageBoxes", "OK"), QMessageBox::AcceptRole);
    keepAbove(box, owner_);
    box.exec();
}

bool DesktopMessageBoxes::warningQuestion(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MessageBoxes", "Warning"),
                    displayText(text));
    QPushButton* yes = addYesNo(box);
    // Not modal: the main window stays usable, so a pass waiting here can still be stopped.
    box.setWindowModality(Qt::NonModal);
    // Kept above the main window all the same: a click on the report must not bury it, or
    // the pass would look frozen.
    keepAbove(box, owner_);
    openQuestion_ = &box;
    QEventLoop answered;
    QObject::connect(&box, &QMessageBox::finished, &answered, &QEventLoop::quit);
    box.show();
    // Without a modal grab nothing hands the keyboard to a new window (an X server without a
    // window manager leaves it where it was): the question asks for it.
    box.raise();
    box.activateWindow();
    answered.exec();
    openQuestion_ = nullptr;
    return box.clickedButton() == yes;
}

void DesktopMessageBoxes::closeOpenQuestion() {
    if (openQuestion_)
        openQuestion_->reject();
}

bool DesktopMessageBoxes::informationQuestion(const QString& text) {
    QMessageBox box(QMessageBox::Information,
                    QCoreApplication::translate("MessageBoxes", "Информация"), displayText(text));
    QPushButton* yes = addYesNo(box);
    keepAbove(box, owner_);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace ui
