// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/reportlog.h"

#include "core/reportmodel.h"
#include "engine/passstate.h"

#include <QFontMetrics>
#include <QStatusBar>
#include <QTableView>

namespace scan {

namespace {

// Cuts the first folder off a folder part that already lost its drive: "\a\b\" gives
// "\...\b\", "\...\b\" gives "\...\", "a\" gives "".
QString cutFirstFolder(QString dir) {
    if (dir == QStringLiteral("\\"))
        return {};
    const bool rooted = dir.startsWith(QLatin1Char('\\'));
    if (rooted)
        dir.remove(0, 1);
    if (dir.startsWith(QLatin1Char('.')))
        dir.remove(0, 4);
    const qsizetype slash = dir.indexOf(QLatin1Char('\\'));
    dir = slash >= 0 ? QStringLiteral("...\\") + dir.mid(slash + 1) : QString();
    if (rooted)
        dir.prepend(QLatin1Char('\\'));
    return dir;
}

} // namespace

QString ShortenPathToWidth(const QString& path, int maxWidth,
                           const std::function<int(const QString&)>& measure) {
    const qsizetype nameStart =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char(':'))) + 1;
    const QString name = path.mid(nameStart);
    QString dir = path.left(nameStart);
    QString drive;
    if (dir.size() >= 2 && dir[1] == QLatin1Char(':')) {
        drive = dir.left(2);
        dir.remove(0, 2);
    }
    QString result = path;
    while ((!dir.isEmpty() || !drive.isEmpty()) && measure(result) > maxWidth) {
        if (dir == QStringLiteral("\\...\\")) {
            drive.clear();
            dir = QStringLiteral("...\\");
        } else if (dir.isEmpty()) {
            drive.clear();
        } else {
            dir = cutFirstFolder(dir);
        }
        result = drive + dir + name;
    }
    return result;
}

ReportLog::ReportLog(QTableView& grid, ReportModel& model, QStatusBar& status)
    : grid_(grid), model_(model), status_(status) {}

void ReportLog::ClearReport() {
    model_.setRows(1);
    model_.setLastLine(QString());
}

void ReportLog::OpenReportRow() {
    if (!model_.line(0).isEmpty())
        model_.setRows(model_.rows() + 1);
}

void ReportLog::FillLastReportRow(const QString& text) {
    model_.setLastLine(text);
}

void ReportLog::AppendReportLine(const QString& text) {
    OpenReportRow();
    FillLastReportRow(text);
}

void ReportLog::FollowReportTail() {
    if (!FollowReport)
        return;
    const QModelIndex last = model_.index(model_.rows() - 1, 0);
    if (grid_.currentIndex() != last)
        grid_.setCurrentIndex(last);
}

void ReportLog::WidenReportColumn(int length) {
    widestPath_ = std::max(widestPath_, length);
    if (widestPath_ * PixelsPerCharacter > DefaultColumnWidth)
        grid_.setColumnWidth(0, widestPath_ * PixelsPerCharacter);
}

void ReportLog::ShowScanFolder(const QString& folder) {
    const QFontMetrics metrics(status_.font());
    status_.showMessage(
        ShortenPathToWidth(folder, status_.width() - StatusMargin,
                           [&](const QString& text) { return metrics.horizontalAdvance(text); }));
}

void ReportLog::ClearStatusLine() {
    status_.clearMessage();
}

} // namespace scan
