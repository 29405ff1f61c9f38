#include "gui/models/FileListModel.h"

#include "core/archive/uRcfReader.h"
#include "core/search/NamePattern.h"
#include "core/tree/DirectoryTree.h"
#include "gui/models/ArchiveNameText.h"
#include "gui/models/WordSort.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

std::u16string_view Utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QVariant Alignment(int column) {
    return QVariant::fromValue(Qt::AlignVCenter |
                               (column == TFileListModel::SizeColumn ? Qt::AlignRight : Qt::AlignLeft));
}

} // namespace

TFileListModel::TFileListModel(const TWordSortCollator& collator, QObject* parent)
    : QAbstractTableModel(parent), FCollator(collator) {}

void TFileListModel::Fill(const TRcfReader& reader, const std::vector<std::int32_t>* entries,
                          const TNamePattern* filter) {
    if (entries == nullptr) return Replace(reader, {}, false);
    if (filter == nullptr) return Replace(reader, *entries, false);
    std::vector<std::int32_t> matching;
    for (const std::int32_t entry : *entries)
        if (filter->Matches(reader.FileNameView(entry))) matching.push_back(entry);
    Replace(reader, matching, false);
}

void TFileListModel::FillAcrossFolders(const TRcfReader& reader, const std::vector<std::int32_t>& entries) {
    Replace(reader, entries, true);
}

void TFileListModel::Replace(const TRcfReader& reader, const std::vector<std::int32_t>& entries,
                             bool showsFolders) {
    std::vector<TRow> rows;
    std::vector<std::string> keys;
    rows.reserve(entries.size());
    keys.resize(entries.size());
    for (const std::int32_t entry : entries) {
        const std::string_view name = reader.FileNameView(entry);
        TRow row;
        row.Name = ArchiveNameText(StripDirectory(name, *FNames), *FNames);
        if (showsFolders) row.Folder = ArchiveNameText(DirectoryKey(name, *FNames), *FNames);
        row.Size = reader.FileSize(entry);
        row.Entry = entry;
        FCollator.AppendSortKey(Utf16(row.Name), keys[rows.size()]);
        rows.push_back(std::move(row));
    }
    // Entry lists are ascending, so a tie on position is a tie on entry index.
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
        const int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : a < b;
    });
    std::vector<TRow> sorted;
    sorted.reserve(rows.size());
    for (const std::uint32_t at : order)
        sorted.push_back(std::move(rows[at]));

    beginResetModel();
    FRows = std::move(sorted);
    FShowsFolders = showsFolders;
    endResetModel();
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return FShowsFolders ? 3 : 2;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TRow& row = FRows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return row.Name;
        case SizeColumn:
            return QString::number(row.Size);
        default:
            return row.Folder;
        }
    case Qt::TextAlignmentRole:
        return Alignment(index.column());
    case EntryIndexRole:
        return row.Entry;
    default:
        return {};
    }
}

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
