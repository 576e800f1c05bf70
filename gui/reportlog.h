// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The report grid and the status line as the scan engine writes them: an append-only log of
// lines, a column that widens for long paths, and the folder being scanned, shortened to fit.

#include "engine/passview.h"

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

class ReportLog : public PassReport {
public:
    static constexpr int DefaultColumnWidth = 463;
    static constexpr int PixelsPerCharacter = 8;
    static constexpr int StatusMargin = 60;

    ReportLog(QTableView& grid, ReportModel& model, QStatusBar& status);

    void ClearReport();
    void AppendReportLine(const QString& text) override;
    void OpenReportRow() override;
    void FillLastReportRow(const QString& text) override;
    void FollowReportTail() override;
    void setFollowReport(bool follow) override { FollowReport = follow; }
    void WidenReportColumn(int length) override;
    void ShowScanFolder(const QString& folder) override;
    void ClearStatusLine() override;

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
