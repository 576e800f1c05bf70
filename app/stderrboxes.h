// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Message boxes for a batch run that has no display: each box becomes one line on standard
// error with the box's text, and every question is answered "Нет" at once, so that an
// unattended run never waits for a click.

#include "core/messageboxes.h"
#include "platform/linesink.h"

namespace ui {

// A box's text on one line: every line break becomes one space, and the spaces that centred a
// line in its box are dropped. Spaces inside a line (a path's among them) stay as they are.
QString oneLineText(const QString& text);

// Lines read "ziruda: <text>"; a question's line ends in " — Нет", and the deletion question's
// (the warning question) in " — Нет: файл остаётся".
class StderrMessageBoxes : public MessageBoxes {
public:
    explicit StderrMessageBoxes(platform::LineSink out = platform::standardError());
    void message(const QString& text) override;
    bool warningQuestion(const QString& text) override;
    bool informationQuestion(const QString& text) override;
    // A question is never left open.
    void closeOpenQuestion() override {}

private:
    void write(const QString& text, const QString& answer = {});
    platform::LineSink out_;
};

} // namespace ui
