// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's three kinds of message box. Windows reach them through this interface so that
// tests can answer questions and read what was shown.

#include <QMessageBox>
#include <QPointer>
#include <QString>

namespace ui {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A plain message: titled with the application title, no icon, one button "OK".
    virtual void message(const QString& text) = 0;
    // A Yes/No question of the warning kind ("Warning", exclamation icon). True for Yes only.
    // It leaves the program's other windows usable (a running pass asks it and can be stopped
    // meanwhile).
    virtual bool warningQuestion(const QString& text) = 0;
    // A Yes/No question of the information kind ("Информация", information icon).
    virtual bool informationQuestion(const QString& text) = 0;
    // Closes an open warning question as if answered No.
    virtual void closeOpenQuestion() = 0;
};

// Line breaks inside the program's texts are LF followed by CR; on screen they are one break.
QString displayText(const QString& text);

// The real boxes: modal, centred on the screen, sized to their text; "&Да" is the default
// button and "&Нет" answers Escape.
class DesktopMessageBoxes : public MessageBoxes {
public:
    // The window the boxes belong to: the window system keeps them above it (the deletion
    // question too, which is not modal), and they go with it. None: they stand alone.
    void setOwner(QWidget* owner) { owner_ = owner; }

    void message(const QString& text) override;
    bool warningQuestion(const QString& text) override;
    bool informationQuestion(const QString& text) override;
    void closeOpenQuestion() override;

private:
    QPointer<QMessageBox> openQuestion_;
    QPointer<QWidget> owner_;
};

} // namespace ui
