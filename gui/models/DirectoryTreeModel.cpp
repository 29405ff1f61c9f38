/*
 * Shows directory trees to Qt views without copying them: a model index carries the address of its
 * node, and moving up or down the tree follows the nodes' own parent, children and row. Top-level
 * rows come from a map rebuilt whenever the roots are replaced, since a root's own row does not
 * give its place among the others. Glyphs are kept beside the tree by node address, and a change
 * reaches the views as a dataChanged signal. Indices, roots and both maps hold plain addresses, so
 * the nodes must live until the next reset.
 */
#include "gui/models/DirectoryTreeModel.h"

#include "gui/models/ArchiveNameText.h"

#include <QFile>

TDirectoryTreeModel::TDirectoryTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// An invalid index gives null, so callers test the index before they use the node.
TDirectoryNode* TDirectoryTreeModel::NodeOf(const QModelIndex& index) {
    return static_cast<TDirectoryNode*>(index.internalPointer());
}

QModelIndex TDirectoryTreeModel::IndexOf(const TDirectoryNode* node) const {
    if (node == nullptr) return {};
    int row = node->Row;
    if (node->Parent == nullptr) {
        const auto found = FRootRows.find(node);
        // A parentless node that is not among the current roots gets an invalid index, not a wrong
        // row.
        if (found == FRootRows.end()) return {};
        row = found->second;
    }
    return createIndex(row, 0, const_cast<TDirectoryNode*>(node));
}

void TDirectoryTreeModel::SetRoot(TDirectoryNode* root) {
    SetRoots(root != nullptr ? std::vector<TDirectoryNode*>{root} : std::vector<TDirectoryNode*>{});
}

void TDirectoryTreeModel::SetRoots(std::vector<TDirectoryNode*> roots) {
    beginResetModel();
    FRoots = std::move(roots);
    FRootRows.clear();
    for (std::size_t row = 0; row < FRoots.size(); ++row)
        FRootRows.emplace(FRoots[row], static_cast<int>(row));
    // The keys are addresses, which new nodes may reuse: a glyph left here could turn up on an
    // unrelated node.
    FGlyphs.clear();
    endResetModel();
}

void TDirectoryTreeModel::SetGlyph(const TDirectoryNode* node, std::uint8_t glyph) {
    const auto found = FGlyphs.find(node);
    const std::uint8_t current = found == FGlyphs.end() ? 0 : found->second;
    if (current == glyph) return;
    // A glyph of 0 that differs from the current one means an entry was found, so the iterator can
    // be erased.
    if (glyph == 0)
        FGlyphs.erase(found);
    else
        FGlyphs[node] = glyph;
    const QModelIndex at = IndexOf(node);
    emit dataChanged(at, at, {GlyphRole});
}

QModelIndex TDirectoryTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return {};
    if (!parent.isValid())
        return static_cast<std::size_t>(row) < FRoots.size() ? IndexOf(FRoots[static_cast<std::size_t>(row)])
                                                             : QModelIndex();
    const TDirectoryNode* node = NodeOf(parent);
    // Negative rows were refused above, so the cast to an unsigned type cannot wrap.
    if (parent.column() != 0 || static_cast<std::size_t>(row) >= node->Children.size()) return {};
    return IndexOf(node->Children[static_cast<std::size_t>(row)].get());
}

// A root has no parent node, and IndexOf turns that null into the invalid index that Qt reads as
// the top level.
QModelIndex TDirectoryTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return IndexOf(NodeOf(child)->Parent);
}

int TDirectoryTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(FRoots.size());
    if (parent.column() != 0) return 0;
    return static_cast<int>(NodeOf(parent)->Children.size());
}

int TDirectoryTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool TDirectoryTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant TDirectoryTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TDirectoryNode* node = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        // The root is named after the host file; every other text is archive bytes.
        if (node->Parent == nullptr) return QFile::decodeName(QByteArray::fromStdString(node->Text));
        return ArchiveNameText(node->Text, *FNames);
    case GlyphRole: {
        const auto found = FGlyphs.find(node);
        return found == FGlyphs.end() ? 0 : static_cast<int>(found->second);
    }
    default:
        return {};
    }
}

Qt::ItemFlags TDirectoryTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
