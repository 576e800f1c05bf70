// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The message boxes on the desktop.

#include "core/messageboxes.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

namespace ui {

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
