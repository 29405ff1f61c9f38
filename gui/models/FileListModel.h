#pragma once

#include "core/archive/NameCodec.h"
#include "core/search/ContentSearch.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>

#include <cstdint>
#include <optional>
#include <vector>

class TNamePattern;
class TRcfReader;
class TWordSortCollator;

// The files of one folder: name without folder part and size, one row per
// entry, sorted by name in word-sort order (equal names by entry index). The
// rows keep their texts, so they stay showable after the archive is closed.
// The matches of a search across folders add a third column with each file's
// folder; there can be as many as the archive has entries, so their texts are
// made only when asked for, and the archive must stay open while they are
// shown. Matches of several archives follow each other archive by archive,
// with a fourth column naming each one's archive. Needs only Qt Core.
class TFileListModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    // The row's entry index, on every column.
    static constexpr int EntryIndexRole = Qt::UserRole + 1;
    enum {
        NameColumn = 0,
        SizeColumn = 1,
        FolderColumn = 2,
        ArchiveColumn = 3,
        OffsetColumn = 4,
        HitsColumn = 5
    };

    // One archive's matches, in the order shown, and the archive's name.
    struct TArchiveMatches {
        const TRcfReader* Reader = nullptr;
        QString Archive;
        std::vector<std::int32_t> Entries;
    };

    explicit TFileListModel(const TWordSortCollator& collator, QObject* parent = nullptr);

    // Replaces every row with the given entries of the open archive (none for
    // null), in one reset.
    // With `filter`, only the entries whose names it matches.
    void Fill(const TRcfReader& reader, const std::vector<std::int32_t>* entries,
              const TNamePattern* filter = nullptr);
    // Replaces every row with `entries` (ascending) from any folders, with
    // the folder column shown.
    void FillAcrossFolders(const TRcfReader& reader, const std::vector<std::int32_t>& entries);
    // The same for entries in the order given: sorted already, or to be
    // shown as they are until they are.
    void ShowAcrossFolders(const TRcfReader& reader, std::vector<std::int32_t> entriesInOrder);
    // The same for the matches of several archives, one after the other; the
    // archive column is shown when there is more than one.
    void ShowAcrossArchives(std::vector<TArchiveMatches> archives);
    bool ShowsFolders() const { return FShowsFolders; }
    // The entries a search in the contents finds, as it finds them: the
    // archives' order is that of `archives` (whose Entries are ignored); rows
    // come in with AddHits, each archive's after those of the archives before
    // it. All six columns are shown, with each entry's first hit and count.
    void ShowHits(std::vector<TArchiveMatches> archives);
    void AddHits(std::size_t archive, const std::vector<TContentHit>& hits);
    bool ShowsHits() const { return FShowsHits; }
    // The hit the row shows; nothing unless ShowsHits.
    std::optional<TContentHit> HitOf(int row) const;
    // How names become text and where their folder part ends; Windows-1252
    // until set. Rows filled before keep their texts until the next fill.
    void SetNameCodec(const TNameCodec& names) { FNames = &names; }

    std::int32_t EntryIndex(int row) const {
        const auto at = static_cast<std::size_t>(row);
        return FShowsFolders ? FMatches[at] : FRows[at].Entry;
    }
    // The position, among those shown across folders, of the archive whose
    // entry the row shows; 0 for a folder's files.
    std::size_t ArchiveOf(int row) const;
    // The row that shows `entry` (of the archive at `archive` while several
    // are shown across folders), or -1.
    int RowOf(std::int32_t entry, std::size_t archive = 0) const;

    // A view lays out by asking for the index of every row; here the bounds
    // are known without the base class's virtual calls for each one.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    struct TRow {
        QString Name;
        std::uint32_t Size = 0;
        std::int32_t Entry = 0;
    };

    void Replace(const TRcfReader& reader, const std::vector<std::int32_t>& entries);
    // Where each archive's matches end among the rows.
    struct TSource {
        const TRcfReader* Reader = nullptr;
        QString Archive;
        std::size_t End = 0;
    };

    QVariant MatchText(int row, int column) const;

    const TWordSortCollator& FCollator;
    const TNameCodec* FNames = &TNameCodec::For(ECodePage::Windows1252);
    // A folder's files; empty while the matches across folders are shown.
    std::vector<TRow> FRows;
    // The matches across folders, read from their sources' readers when shown.
    std::vector<std::int32_t> FMatches;
    std::vector<TSource> FSources;
    bool FShowsFolders = false;
    // Beside FMatches while a content search's hits are shown.
    std::vector<TContentHit> FHits;
    bool FShowsHits = false;
};
