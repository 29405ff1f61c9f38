/*
 * Serves a flat file table from one of two stores, chosen by FShowsFolders. Fill hands a folder's
 * entries to Replace, which makes all texts and sort keys up front and keeps finished rows.
 * FillAcrossFolders sorts the entries and passes them to ShowAcrossFolders, which keeps only their
 * indices; data() then has MatchText read the archive for each cell asked for. Both ways swap the
 * store, the reader pointer and the flag inside a model reset, since row and column counts depend
 * on them.
 */
#include "gui/models/FileListModel.h"

#include "core/archive/uRcfReader.h"
#include "core/search/NamePattern.h"
#include "core/tree/DirectoryTree.h"
#include "gui/models/ArchiveNameOrder.h"
#include "gui/models/ArchiveNameText.h"
#include "gui/models/WordSort.h"

#include <algorithm>
#include <string>

namespace {

// The view borrows the string's buffer, so `text` must stay alive and unchanged while the result
// is used.
std::u16string_view Utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Cells and headers both take their alignment from here, so a heading lines up with its column.
QVariant Alignment(int column) {
    return QVariant::fromValue(Qt::AlignVCenter |
                               (column == TFileListModel::SizeColumn ? Qt::AlignRight : Qt::AlignLeft));
}

} // namespace

// The collator is kept by reference and must outlive the model.
TFileListModel::TFileListModel(const TWordSortCollator& collator, QObject* parent)
    : QAbstractTableModel(parent), FCollator(collator) {}

// The filter is given the stored name as bytes, folder part included, not the text that the list
// displays.
void TFileListModel::Fill(const TRcfReader& reader, const std::vector<std::int32_t>* entries,
                          const TNamePattern* filter) {
    if (entries == nullptr) return Replace(reader, {});
    if (filter == nullptr) return Replace(reader, *entries);
    std::vector<std::int32_t> matching;
    for (const std::int32_t entry : *entries)
        if (filter->Matches(reader.FileNameView(entry))) matching.push_back(entry);
    Replace(reader, matching);
}

void TFileListModel::FillAcrossFolders(const TRcfReader& reader, const std::vector<std::int32_t>& entries) {
    ShowAcrossFolders(reader, SortByFileName(reader, FCollator, *FNames, entries));
}

void TFileListModel::ShowAcrossFolders(const TRcfReader& reader, std::vector<std::int32_t> entriesInOrder) {
    if (!FShowsFolders) {
        // A tree view lays out every row at once when the number of columns
        // changes, and again once it paints: the column comes first, alone.
        beginResetModel();
        FRows = {};
        FMatches = {};
        FMatchReader = &reader;
        // The flag changes columnCount from 2 to 3, so it may only change between the begin and
        // end of a reset.
        FShowsFolders = true;
        endResetModel();
    }
    // When the folder column is already shown, this is the only reset.
    beginResetModel();
    FRows = {};
    FMatches = std::move(entriesInOrder);
    FMatchReader = &reader;
    FShowsFolders = true;
    endResetModel();
}

// Rows are ordered by name, not by entry index, so this is a linear search through whichever store
// is shown.
int TFileListModel::RowOf(std::int32_t entry) const {
    if (FShowsFolders) {
        const auto found = std::find(FMatches.begin(), FMatches.end(), entry);
        return found != FMatches.end() ? static_cast<int>(found - FMatches.begin()) : -1;
    }
    const auto found =
        std::find_if(FRows.begin(), FRows.end(), [entry](const TRow& row) { return row.Entry == entry; });
    return found != FRows.end() ? static_cast<int>(found - FRows.begin()) : -1;
}

// Texts, keys and order are all finished before the reset begins: views keep the old rows until
// then, and an exception while building leaves the model as it was.
void TFileListModel::Replace(const TRcfReader& reader, const std::vector<std::int32_t>& entries) {
    std::vector<TRow> rows;
    std::vector<std::string> keys;
    rows.reserve(entries.size());
    keys.resize(entries.size());
    for (const std::int32_t entry : entries) {
        TRow row;
        row.Name = FileNameText(reader.FileNameView(entry), *FNames);
        row.Size = reader.FileSize(entry);
        row.Entry = entry;
        // rows.size() is still the position this row is about to take, so key and row share an
        // index; the key must be made before the row is moved away.
        FCollator.AppendSortKey(Utf16(row.Name), keys[rows.size()]);
        rows.push_back(std::move(row));
    }
    // Entry lists are ascending, so a tie on position is a tie on entry index.
    std::vector<TRow> sorted;
    sorted.reserve(rows.size());
    // The order holds each position once, so no row is moved from twice. For entries 4, 7 and 9
    // where 7 and 9 have equal keys and 4 a greater one, the positions come as 1, 2, 0 and the
    // rows as 7, 9, 4.
    for (const std::uint32_t at : OrderOfSortKeys(keys))
        sorted.push_back(std::move(rows[at]));

    beginResetModel();
    FRows = std::move(sorted);
    FMatches = {};
    // Finished rows carry their own texts, so no pointer to the reader is kept.
    FMatchReader = nullptr;
    FShowsFolders = false;
    endResetModel();
}

QModelIndex TFileListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(FShowsFolders ? FMatches.size() : FRows.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return FShowsFolders ? 3 : 2;
}

// Rows are looked up without a bounds check, so an index must come from the current contents and
// not from before a reset.
QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (FShowsFolders) {
        const std::int32_t entry = FMatches[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) return MatchText(entry, index.column());
        if (role == Qt::TextAlignmentRole) return Alignment(index.column());
        if (role == EntryIndexRole) return entry;
        return {};
    }
    const TRow& row = FRows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return row.Name;
        case SizeColumn:
            return QString::number(row.Size);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return Alignment(index.column());
    case EntryIndexRole:
        return row.Entry;
    default:
        return {};
    }
}

// Nothing is cached: each call decodes the name again, so the cost follows the cells a view asks
// for, not the number of matches.
QVariant TFileListModel::MatchText(std::int32_t entry, int column) const {
    // The window empties the list before the archive closes; a reader closed
    // or reopened meanwhile shows nothing rather than another archive's names.
    if (FMatchReader == nullptr || !FMatchReader->IsOpen() || entry >= FMatchReader->Count())
        return QString();
    const std::string_view name = FMatchReader->FileNameView(entry);
    switch (column) {
    case NameColumn:
        return FileNameText(name, *FNames);
    case SizeColumn:
        return QString::number(FMatchReader->FileSize(entry));
    default:
        return ArchiveNameText(DirectoryKey(name, *FNames), *FNames);
    }
}

// Vertical headers get nothing, which replaces the row numbers that Qt's base class would supply.
QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return QStringLiteral("Dateiname");
        case SizeColumn:
            return QStringLiteral("Größe");
        default:
            return QStringLiteral("Ordner");
        }
    }
    if (role == Qt::TextAlignmentRole) return Alignment(section);
    return {};
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
