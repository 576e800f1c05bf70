// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "core/reportmodel.h"

namespace scan {

namespace {
constexpr size_t ChunkSize = 1 << 20;
}

ReportModel::ReportModel(QObject* parent) : QAbstractTableModel(parent) {
    chunks_.emplace_back().reserve(ChunkSize);
    starts_.push_back({0, 0});
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows();
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

ReportModel::Position ReportModel::endOfText() const {
    return {static_cast<uint32_t>(chunks_.size() - 1),
            static_cast<uint32_t>(chunks_.back().size())};
}

std::string_view ReportModel::bytes(int row) const {
    const Position start = starts_[row];
    const std::string& chunk = chunks_[start.chunk];
    // A row ends where the next begins in the same chunk, else at the end of its chunk.
    size_t end = chunk.size();
    if (row + 1 < rows() && starts_[row + 1].chunk == start.chunk)
        end = starts_[row + 1].offset;
    return std::string_view(chunk).substr(start.offset, end - start.offset);
}

QString ReportModel::line(int row) const {
    if (row < 0 || row >= rows())
        return {};
    const std::string_view text = bytes(row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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
        starts_.resize(count, endOfText());
        endInsertRows();
    } else if (count < old) {
        beginRemoveRows({}, count, old - 1);
        const Position cut = starts_[count];
        chunks_.resize(cut.chunk + 1);
        chunks_.back().resize(cut.offset);
        starts_.resize(count);
        endRemoveRows();
    }
}

void ReportModel::setLastLine(const QString& text) {
    if (starts_.empty())
        return;
    const int row = rows() - 1;
    Position& start = starts_[row];
    chunks_.resize(start.chunk + 1);
    chunks_.back().resize(start.offset);
    const QByteArray utf8 = text.toUtf8();
    if (chunks_.back().size() + utf8.size() > chunks_.back().capacity()) {
        chunks_.emplace_back().reserve(std::max<size_t>(ChunkSize, utf8.size()));
        start = endOfText();
    }
    chunks_.back().append(utf8.constData(), utf8.size());
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

} // namespace scan
