// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The report's grid view: rows of one fixed height that always start at the top edge. The
// toolkit's item scrolling lines the last row up with the bottom edge once the view is
// scrolled to its end, which cuts the top row; here the top row stays whole at every position
// and what is left over shows as empty space below the last row.

#include <QTableView>

namespace scan {

class ReportGrid : public QTableView {
    Q_OBJECT
public:
    explicit ReportGrid(QWidget* parent = nullptr);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void alignTopRow();
};

} // namespace scan
