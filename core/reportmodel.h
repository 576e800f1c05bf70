// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The report's lines: one column, appended only, the last row rewritable. Lines are kept as
// UTF-8 in chunks of one mebibyte with a position per row, so a million-line report costs
// little beyond its text, and a line becomes a QString only when the view paints it.

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int rows() const { return static_cast<int>(starts_.size()); }
    QString line(int row) const;
    // Sets the row count; new rows are empty. Shrinking drops the rows past the new end.
    void setRows(int count);
    // Sets the text of the last row (the only row a report ever rewrites).
    void setLastLine(const QString& text);

private:
    struct Position {
        uint32_t chunk;
        uint32_t offset;
    };
    std::vector<std::string> chunks_; // the rows' bytes, one after another, chunk by chunk
    std::vector<Position> starts_;    // where each row begins
    Position endOfText() const;
    std::string_view bytes(int row) const;
};

} // namespace scan
