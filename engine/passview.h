// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What a pass needs of the main window. Every call runs on the user-interface thread; the
// pass reaches them only through its gate. Widget-free, so that a run without a display can
// stand in for the window.

#include <QString>
#include <QStringList>

namespace scan {

// The report grid and the status line as a pass writes them (see ReportLog).
class PassReport {
public:
    virtual ~PassReport() = default;
    virtual void AppendReportLine(const QString& text) = 0;
    virtual void OpenReportRow() = 0;
    virtual void FillLastReportRow(const QString& text) = 0;
    // Moves to the last line when the running pass follows the report.
    virtual void FollowReportTail() = 0;
    virtual void setFollowReport(bool follow) = 0;
    // `length` is a reported path's length in characters.
    virtual void WidenReportColumn(int length) = 0;
    // `folder` is a full path without its trailing backslash.
    virtual void ShowScanFolder(const QString& folder) = 0;
    virtual void ClearStatusLine() = 0;
};

class PassView {
public:
    virtual ~PassView() = default;
    virtual PassReport& report() = 0;
    virtual void SetBusyState() = 0;
    virtual void SetIdleState() = 0;
    // The letters of the checked drive items, in list order ("CE").
    virtual QString checkedDriveLetters() const = 0;
    virtual void setDriveListEnabled(bool enabled) = 0;
    // The hidden scratch list of mask names.
    virtual void setMaskScratch(const QStringList& names) = 0;
};

} // namespace scan
