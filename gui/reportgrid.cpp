// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/reportgrid.h"

#include <QHeaderView>
#include <QScrollBar>

namespace scan {

ReportGrid::ReportGrid(QWidget* parent) : QTableView(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void ReportGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        alignTopRow();
}

void ReportGrid::updateGeometries() {
    QTableView::updateGeometries();
    alignTopRow();
}

void ReportGrid::alignTopRow() {
    QHeaderView* rows = verticalHeader();
    const int top = verticalScrollBar()->value();
    if (top < 0 || top >= rows->count())
        return;
    const int offset = rows->sectionPosition(rows->logicalIndex(top));
    if (rows->offset() == offset)
        return;
    rows->setOffset(offset);
    viewport()->update();
}

} // namespace scan
