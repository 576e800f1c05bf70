// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What a pass needs of the main window. Every call runs on the user-interface thread; the
// pass reaches them only through its gate.

#include <QString>
#include <QStringList>

namespace scan {

class ReportLog;

class PassView {
public:
    virtual ~PassView() = default;
    virtual ReportLog& report() = 0;
    virtual void SetBusyState() = 0;
    virtual void SetIdleState() = 0;
    // The letters of the checked drive items, in list order ("CE").
    virtual QString checkedDriveLetters() const = 0;
    virtual void setDriveListEnabled(bool enabled) = 0;
    // The hidden scratch list of mask names.
    virtual void setMaskScratch(const QStringList& names) = 0;
};

} // namespace scan
