/*
 * Holds the report's lines for a one-column view: text_ keeps the UTF-8 bytes of all rows back to
 * back, and starts_[i] is the byte offset where row i begins. A row ends where the next one
 * starts, the last one at the end of text_, so only the last row can be rewritten in place.
 * setRows adds empty rows or cuts rows off the end.
 */
#include "scan/reportmodel.h"

namespace scan {

ReportModel::ReportModel(QObject* parent) : QAbstractTableModel(parent), starts_{0} {}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

// With text "abc" and starts {0, 2}, row 0 ends at 2 and row 1, the last, at 3.
size_t ReportModel::end(int row) const {
    return row + 1 < rows() ? starts_[row + 1] : text_.size();
}

QString ReportModel::line(int row) const {
    if (row < 0 || row >= rows())
        return {};
    const size_t begin = starts_[row];
    return QString::fromUtf8(text_.data() + begin, static_cast<qsizetype>(end(row) - begin));
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || role != Qt::DisplayRole)
        return {};
    return line(index.row());
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ReportModel::setRows(int count) {
    count = std::max(count, 0);
    const int old = rows();
    if (count > old) {
        beginInsertRows({}, old, count - 1);
        // New rows all start at the current end of the text, so each of them is empty.
        starts_.resize(count, text_.size());
        endInsertRows();
    } else if (count < old) {
        beginRemoveRows({}, count, old - 1);
        // The text is cut at the end of the new last row: "abc" with starts {0, 2} and count 1
        // becomes "ab".
        text_.resize(count > 0 ? end(count - 1) : 0);
        starts_.resize(count);
        endRemoveRows();
    }
}

void ReportModel::setLastLine(const QString& text) {
    if (starts_.empty())
        return;
    const int row = rows() - 1;
    // The last row's old bytes are dropped and the new text appended, leaving every earlier row's
    // offsets unchanged.
    text_.resize(starts_[row]);
    text_ += text.toStdString();
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

} // namespace scan
