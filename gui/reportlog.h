// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The report grid and the status line as the scan engine writes them: an append-only log of
// lines, a column that widens for long paths, and the folder being scanned, shortened to fit.

#include <QString>
#include <functional>

class QStatusBar;
class QTableView;

namespace scan {

class ReportModel;

// Replaces leading folders of a Windows-form path by "..." until its width (as `measure`
// gives it, in pixels) is at most maxWidth; never shortens below the last component.
QString ShortenPathToWidth(const QString& path, int maxWidth,
                           const std::function<int(const QString&)>& measure);

class ReportLog {
public:
    static constexpr int DefaultColumnWidth = 463;
    static constexpr int PixelsPerCharacter = 8;
    static constexpr int StatusMargin = 60;

    ReportLog(QTableView& grid, ReportModel& model, QStatusBar& status);

    void ClearReport();
    void AppendReportLine(const QString& text);
    void OpenReportRow();
    void FillLastReportRow(const QString& text);
    // Moves to the last line when the running pass follows the report.
    void FollowReportTail();
    void setFollowReport(bool follow) { FollowReport = follow; }
    // `length` is a reported path's length in characters.
    void WidenReportColumn(int length);
    // `folder` is a full path without its trailing backslash.
    void ShowScanFolder(const QString& folder);
    void ClearStatusLine();

    int widestPath() const { return widestPath_; }

private:
    QTableView& grid_;
    ReportModel& model_;
    QStatusBar& status_;
    // The running (or last) pass's copy of "follow the report".
    bool FollowReport = false;
    // The longest reported path since the program started; never reset.
    int widestPath_ = 0;
};

} // namespace scan
