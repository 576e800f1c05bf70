#include "ui/messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

QString displayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    return shown;
}

namespace {

bool ask(QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, displayText(text));
    QPushButton* yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

void DesktopMessageBoxes::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), displayText(text));
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

bool DesktopMessageBoxes::warningQuestion(const QString& text) {
    return ask(QMessageBox::Warning, QStringLiteral("Warning"), text);
}

bool DesktopMessageBoxes::informationQuestion(const QString& text) {
    return ask(QMessageBox::Information, QStringLiteral("Информация"), text);
}

} // namespace ui
