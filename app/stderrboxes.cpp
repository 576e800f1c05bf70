// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "app/stderrboxes.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ui {

QString oneLineText(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\\n\\r]"));
    QStringList lines;
    for (const QString& line : text.split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines.join(QLatin1Char(' '));
}

StderrMessageBoxes::StderrMessageBoxes(platform::LineSink out) : out_(std::move(out)) {}

void StderrMessageBoxes::message(const QString& text) {
    write(text);
}

bool StderrMessageBoxes::warningQuestion(const QString& text) {
    write(text, QCoreApplication::translate("MessageBoxes", "Нет: файл остаётся"));
    return false;
}

bool StderrMessageBoxes::informationQuestion(const QString& text) {
    write(text, QCoreApplication::translate("MessageBoxes", "Нет"));
    return false;
}

void StderrMessageBoxes::write(const QString& text, const QString& answer) {
    QString line = QStringLiteral("ziruda: ") + oneLineText(text);
    if (!answer.isEmpty())
        line += QStringLiteral(" — ") + answer;
    out_(line.toStdString());
}

} // namespace ui
