/*
 * Supplies the file list's table model and the plain functions it is built on: per-column cell
 * text, sort keys, comparisons, sort order, insert position and the type-ahead match. The model
 * keeps its rows in a vector in the order of the last sort, starting by name ascending. sort()
 * reorders positions and then moves the records, remapping persistent indexes through an
 * old-to-new row table. AddEntry keeps that order by inserting at the upper bound under the stored
 * column and direction, so equal rows keep their arrival order.
 */
#include "app/FileListModel.h"

#include "platform/CaseFolding.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

using namespace pictavo;

std::string ExtractFileName(const std::string& path) {
    return platform::FileNameOf(path);
}

std::string ExtractFilePath(const std::string& path) {
    return platform::FolderPartOf(path);
}

QString FormatFileTime(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    const QLocale locale;
    // Qt's long time format names the time zone; the list shows the clock time only.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Drops every 't' letter, the time-zone field; trimming then removes the space left behind, so
    // "HH:mm:ss t" becomes "HH:mm:ss".
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return locale.toString(QDate(p.year, p.month, p.day), QLocale::ShortFormat) + " " +
           locale.toString(QTime(p.hour, p.minute, p.second), timeFormat);
}

QString FileListGetText(const TFileEntry& entry, int column) {
    switch (column) {
    case 0:
        return QString::fromStdString(ExtractFileName(entry.FileName));
    case 1:
        return QString::number(entry.IconCount);
    case 2:
        return FormatFileTime(entry.ModifiedTime);
    case 3:
        // Whole kilobytes, rounded down by the shift: 1536 bytes shows 1, and 1023 bytes shows 0.
        return QString::number(entry.Size >> 10);
    case 4:
        return QString::fromStdString(ExtractFilePath(entry.FileName));
    default:
        return {};
    }
}

Variant FileListSortKey(const TFileEntry& entry, int column) {
    switch (column) {
    case 0:
        return Variant(ExtractFileName(entry.FileName));
    case 1:
        return Variant(entry.IconCount);
    case 2:
        // Built as a date kind so CompareVariants orders times as dates rather than as bare
        // numbers.
        return Variant::FromFloat(VariantKind::Date, entry.ModifiedTime);
    case 3:
        // Sorting uses the exact byte size, not the shown kilobytes, so 1100 and 1900 bytes still
        // sort apart though both show 1.
        return Variant(static_cast<int64_t>(entry.Size));
    case 4:
        return Variant(ExtractFilePath(entry.FileName));
    default:
        return Variant();
    }
}

int FileListCompareNodes(const TFileEntry& a, const TFileEntry& b, int column) {
    return CompareVariants(FileListSortKey(a, column), FileListSortKey(b, column));
}

namespace {

bool SortsBefore(const TFileEntry& a, const TFileEntry& b, int column, Qt::SortOrder order) {
    const int result = FileListCompareNodes(a, b, column);
    // Descending order uses result > 0 rather than negating a less-than test, so equal rows never
    // sort before each other in either direction and stay in their current order.
    return order == Qt::AscendingOrder ? result < 0 : result > 0;
}

} // namespace

std::vector<size_t> FileListSortOrder(const std::vector<TFileEntry>& rows, int column,
                                      Qt::SortOrder order) {
    std::vector<size_t> positions(rows.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    // A stable sort lets an earlier sort act as the tie-breaker: sorting by icon count after a
    // name sort keeps equal counts in name order.
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
        return SortsBefore(rows[a], rows[b], column, order);
    });
    return positions;
}

size_t FileListInsertPosition(const std::vector<TFileEntry>& rows, const TFileEntry& entry,
                              int column, Qt::SortOrder order) {
    // Needs rows already in this column and order. upper_bound puts the new row after any equal
    // ones, and an empty list gives 0.
    const auto place = std::upper_bound(
        rows.begin(), rows.end(), entry,
        [&](const TFileEntry& a, const TFileEntry& b) { return SortsBefore(a, b, column, order); });
    return static_cast<size_t>(place - rows.begin());
}

int FileListIncrementalSearch(const std::string& searchText, const TFileEntry& entry) {
    const std::string name = ExtractFileName(entry.FileName);
    // Only the shorter length is compared, so typing "ab" matches "ABC.ico" with 0, and an empty
    // search text matches every row.
    const size_t n = std::min(searchText.size(), name.size());
    const auto upper = [](char c) {
        // Only ASCII a-z are folded. The unsigned char result makes bytes at 0x80 and above count
        // as 128 to 255, so UTF-8 lead bytes sort after ASCII.
        return static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    };
    for (size_t i = 0; i < n; ++i) {
        // For example, 'a' against 'B' gives 65 - 66 = -1, so the typed text sorts before the
        // name.
        const int difference = upper(searchText[i]) - upper(name[i]);
        if (difference != 0)
            return difference;
    }
    return 0;
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    // Guards against stale indexes past the last row, for instance while a view repaints after a
    // removal.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return FileListGetText(Entry(index.row()), index.column());
    if (role == Qt::TextAlignmentRole) {
        // The two numeric columns, icon count and size, are right-aligned both here and in the
        // header.
        const bool right = index.column() == 1 || index.column() == 3;
        return QVariant::fromValue((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // QT_TR_NOOP only marks the captions for translation; tr() translates them when the header is
    // asked.
    static const char* const Captions[ColumnCount] = {
        QT_TR_NOOP("文件名称"), QT_TR_NOOP("图标数量"), QT_TR_NOOP("修改时间"),
        QT_TR_NOOP("大小 [KB]"), QT_TR_NOOP("文件位置")};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return tr(Captions[section]);
    if (role == Qt::TextAlignmentRole) {
        const bool right = section == 1 || section == 3;
        return QVariant::fromValue((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

void TFileListModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after layoutAboutToBeChanged so it includes every index the views hold for the change.
    const QModelIndexList before = persistentIndexList();
    // Sort positions rather than records, so persistent indexes can follow their rows.
    const std::vector<size_t> positions = FileListSortOrder(FRows, column, order);
    FSortColumn = column;
    FSortOrder = order;
    std::vector<TFileEntry> sorted;
    sorted.reserve(FRows.size());
    std::vector<int> newRow(FRows.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        // Maps each old row to its new one: positions {2, 0, 1} give newRow[2] = 0, newRow[0] = 1
        // and newRow[1] = 2.
        newRow[positions[i]] = static_cast<int>(i);
        sorted.push_back(std::move(FRows[positions[i]]));
    }
    FRows = std::move(sorted);
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.push_back(this->index(newRow[static_cast<size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TFileListModel::AddEntry(TFileEntry entry) {
    // Uses the stored sort so a new row lands where a fresh sort would put it, and its returned
    // row can be selected by the caller.
    const size_t row = FileListInsertPosition(FRows, entry, FSortColumn, FSortOrder);
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
    FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(row), std::move(entry));
    endInsertRows();
    return static_cast<int>(row);
}

void TFileListModel::ReplaceEntry(int row, TFileEntry entry) {
    // The row must exist. All five columns are reported changed, since any field of the entry may
    // differ.
    FRows[static_cast<size_t>(row)] = std::move(entry);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TFileListModel::RemoveEntry(int row) {
    beginRemoveRows({}, row, row);
    // The row must exist; begin and end bracket the erase so views and persistent indexes drop it.
    FRows.erase(FRows.begin() + row);
    endRemoveRows();
}

void TFileListModel::Clear() {
    beginResetModel();
    FRows.clear();
    endResetModel();
}
