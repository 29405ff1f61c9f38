/*
 * Feeds a file table from one of two stores. A folder's files are turned into finished rows with
 * their texts, sorted through sort keys; matches across folders are kept as bare entry indices
 * whose texts are read from the archives' readers when a view asks. Matches of several archives
 * lie in one sequence, divided by the running end that each source records, and ArchiveOf maps a
 * row back to its source. Content hits use the same sequence with a parallel list of hits, which
 * ShowHits starts empty and AddHits extends. The two mode flags decide which store and how many
 * columns count, so a reset sets them together with the data.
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

// The view borrows the string's buffer, so `text` must stay alive and unchanged while the view is
// in use.
std::u16string_view Utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QVariant Alignment(int column) {
    const bool number = column == TFileListModel::SizeColumn || column == TFileListModel::OffsetColumn ||
                        column == TFileListModel::HitsColumn;
    return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
}

} // namespace

TFileListModel::TFileListModel(const TWordSortCollator& collator, QObject* parent)
    : QAbstractTableModel(parent), FCollator(collator) {}

void TFileListModel::Fill(const TRcfReader& reader, const std::vector<std::int32_t>* entries,
                          const TNamePattern* filter) {
    if (entries == nullptr) return Replace(reader, {});
    if (filter == nullptr) return Replace(reader, *entries);
    // Filtering keeps the ascending order of the entries, on which Replace relies for equal names.
    std::vector<std::int32_t> matching;
    for (const std::int32_t entry : *entries)
        if (filter->Matches(reader.FileNameView(entry))) matching.push_back(entry);
    Replace(reader, matching);
}

void TFileListModel::FillAcrossFolders(const TRcfReader& reader, const std::vector<std::int32_t>& entries) {
    ShowAcrossFolders(reader, SortByFileName(reader, FCollator, *FNames, entries));
}

// Goes through the path for several archives with a single source and no archive name; one source
// keeps the archive column hidden.
void TFileListModel::ShowAcrossFolders(const TRcfReader& reader, std::vector<std::int32_t> entriesInOrder) {
    std::vector<TArchiveMatches> one(1);
    one.front().Reader = &reader;
    one.front().Entries = std::move(entriesInOrder);
    ShowAcrossArchives(std::move(one));
}

void TFileListModel::ShowAcrossArchives(std::vector<TArchiveMatches> archives) {
    std::vector<TSource> sources;
    std::size_t total = 0;
    for (const TArchiveMatches& archive : archives)
        total += archive.Entries.size();
    std::vector<std::int32_t> matches;
    matches.reserve(total);
    for (TArchiveMatches& archive : archives) {
        matches.insert(matches.end(), archive.Entries.begin(), archive.Entries.end());
        // The end is a running total: archives with 3 and 2 matches get the ends 3 and 5, so rows
        // 0 to 2 belong to the first and rows 3 and 4 to the second. An archive without matches
        // repeats the end before it.
        sources.push_back({archive.Reader, std::move(archive.Archive), matches.size()});
    }
    // The column count differs when coming from a folder's files (2) or from content hits (6), or
    // when passing between one archive (3) and several (4).
    const bool columnsChange = !FShowsFolders || FShowsHits || (sources.size() > 1) != (FSources.size() > 1);
    if (columnsChange) {
        // A tree view lays out every row at once when the number of columns
        // changes, and again once it paints: the column comes first, alone.
        beginResetModel();
        FRows = {};
        FMatches = {};
        // A copy, as the second reset still needs the sources. Their number already yields the new
        // column count, while the ends go to 0 to agree with the empty list of matches.
        FSources = sources;
        for (TSource& source : FSources)
            source.End = 0;
        FHits = {};
        FShowsFolders = true;
        FShowsHits = false;
        endResetModel();
    }
    beginResetModel();
    FRows = {};
    FMatches = std::move(matches);
    FSources = std::move(sources);
    FHits = {};
    FShowsFolders = true;
    FShowsHits = false;
    endResetModel();
}

void TFileListModel::ShowHits(std::vector<TArchiveMatches> archives) {
    beginResetModel();
    FRows = {};
    FMatches = {};
    FHits = {};
    FSources = {};
    // Every end starts at 0 because no rows exist yet; AddHits moves the ends as hits arrive.
    for (TArchiveMatches& archive : archives)
        FSources.push_back({archive.Reader, std::move(archive.Archive), 0});
    FShowsFolders = true;
    FShowsHits = true;
    endResetModel();
}

void TFileListModel::AddHits(std::size_t archive, const std::vector<TContentHit>& hits) {
    if (!FShowsHits || archive >= FSources.size() || hits.empty()) return;
    // The archive's end is also where the next archive begins, so new hits go behind its own and
    // before all later ones. With ends 3 and 5, two hits for the first archive become rows 3 and
    // 4, and the ends become 5 and 7.
    const std::size_t at = FSources[archive].End;
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + hits.size() - 1));
    const auto offset = static_cast<std::ptrdiff_t>(at);
    FHits.insert(FHits.begin() + offset, hits.begin(), hits.end());
    std::vector<std::int32_t> entries;
    entries.reserve(hits.size());
    for (const TContentHit& hit : hits)
        entries.push_back(hit.Index);
    // Inserted at the same position as the hits, so that one row number finds both the entry and
    // its hit.
    FMatches.insert(FMatches.begin() + offset, entries.begin(), entries.end());
    // Starts with the archive itself: its own end grows, and every later archive's rows shift by
    // the same amount. This must be done before endInsertRows, after which views may read the new
    // rows.
    for (std::size_t later = archive; later < FSources.size(); ++later)
        FSources[later].End += hits.size();
    endInsertRows();
}

std::optional<TContentHit> TFileListModel::HitOf(int row) const {
    if (!FShowsHits || row < 0 || static_cast<std::size_t>(row) >= FHits.size()) return std::nullopt;
    return FHits[static_cast<std::size_t>(row)];
}

std::size_t TFileListModel::ArchiveOf(int row) const {
    if (!FShowsFolders || FSources.size() < 2) return 0;
    const auto at = static_cast<std::size_t>(row);
    // Finds the first source whose end lies beyond the row. With ends 3, 3 and 5, row 3 gives the
    // third source: the second is empty and is passed over. The ends never decrease, as the binary
    // search requires.
    const auto found =
        std::upper_bound(FSources.begin(), FSources.end(), at,
                         [](std::size_t wanted, const TSource& source) { return wanted < source.End; });
    return found != FSources.end() ? static_cast<std::size_t>(found - FSources.begin()) : FSources.size() - 1;
}

int TFileListModel::RowOf(std::int32_t entry, std::size_t archive) const {
    // Entry indices repeat from archive to archive, so the search covers just the rows between the
    // previous archive's end and this one's. The result is still counted from the first row of the
    // whole list.
    if (FShowsFolders) {
        if (archive >= FSources.size()) return -1;
        const auto begin =
            FMatches.begin() + static_cast<std::ptrdiff_t>(archive == 0 ? 0 : FSources[archive - 1].End);
        const auto end = FMatches.begin() + static_cast<std::ptrdiff_t>(FSources[archive].End);
        const auto found = std::find(begin, end, entry);
        return found != end ? static_cast<int>(found - FMatches.begin()) : -1;
    }
    const auto found =
        std::find_if(FRows.begin(), FRows.end(), [entry](const TRow& row) { return row.Entry == entry; });
    return found != FRows.end() ? static_cast<int>(found - FRows.begin()) : -1;
}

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
        // The number of rows so far is the slot of the row being built, so the key must be made
        // before the push, which raises that number and moves the name away.
        FCollator.AppendSortKey(Utf16(row.Name), keys[rows.size()]);
        rows.push_back(std::move(row));
    }
    // Entry lists are ascending, so a tie on position is a tie on entry index.
    std::vector<TRow> sorted;
    sorted.reserve(rows.size());
    // Each position occurs once in the order, so every row can be moved out instead of copied.
    for (const std::uint32_t at : OrderOfSortKeys(keys))
        sorted.push_back(std::move(rows[at]));

    // The rows are complete before the reset begins, so views go without a valid model only for
    // the exchange itself.
    beginResetModel();
    FRows = std::move(sorted);
    FMatches = {};
    FSources = {};
    FHits = {};
    FShowsFolders = false;
    FShowsHits = false;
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
    // Each count shows a leading part of the column enum: 2 ends with the size, 3 with the folder,
    // 4 with the archive and 6 with the hits.
    if (!FShowsFolders) return 2;
    if (FShowsHits) return 6;
    return FSources.size() > 1 ? 4 : 3;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (FShowsFolders) {
        // The row is not checked again here: the index must come from the model's current
        // contents, not from before a reset.
        const std::int32_t entry = FMatches[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) return MatchText(index.row(), index.column());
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

QVariant TFileListModel::MatchText(int row, int column) const {
    if (FSources.empty()) return QString();
    const TSource& source = FSources[ArchiveOf(row)];
    // The archive's name and the hit's numbers are held by the model, so they are answered before
    // the reader is consulted and do not depend on its being open.
    if (column == ArchiveColumn) return source.Archive;
    if (column == OffsetColumn || column == HitsColumn) {
        // These two columns exist only while content hits are shown, when there is one hit for
        // every match.
        const TContentHit& hit = FHits[static_cast<std::size_t>(row)];
        return QString::number(column == OffsetColumn ? hit.FirstOffset : hit.Hits);
    }
    const std::int32_t entry = FMatches[static_cast<std::size_t>(row)];
    const TRcfReader* reader = source.Reader;
    // The window empties the list before the archive closes; a reader closed
    // or reopened meanwhile shows nothing rather than another archive's names.
    if (reader == nullptr || !reader->IsOpen() || entry >= reader->Count()) return QString();
    const std::string_view name = reader->FileNameView(entry);
    switch (column) {
    case NameColumn:
        return FileNameText(name, *FNames);
    case SizeColumn:
        return QString::number(reader->FileSize(entry));
    default:
        // Only the folder column gets here, the others having been answered above. The codec is
        // needed twice: to find where the folder part ends and to turn it into text.
        return ArchiveNameText(DirectoryKey(name, *FNames), *FNames);
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows have no header of their own, so the vertical orientation gets nothing.
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return QStringLiteral("Dateiname");
        case SizeColumn:
            return QStringLiteral("Größe");
        case FolderColumn:
            return QStringLiteral("Ordner");
        case ArchiveColumn:
            return QStringLiteral("Archiv");
        case OffsetColumn:
            return QStringLiteral("Position");
        default:
            return QStringLiteral("Treffer");
        }
    }
    // A heading is aligned like the cells below it, to the right above numbers.
    if (role == Qt::TextAlignmentRole) return Alignment(section);
    return {};
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Telling Qt that rows never have children lets a tree view skip asking for them row by row.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
