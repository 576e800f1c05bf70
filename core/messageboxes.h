// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's three kinds of message box. Windows and passes reach them through this
// interface, so that tests can answer questions and read what was shown, and a run without a
// display can turn them into lines.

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

} // namespace ui
