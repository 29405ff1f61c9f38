#pragma once

#include "core/archive/NameCodec.h"
#include "core/tree/DirectoryTree.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <unordered_map>
#include <vector>

// Shows whole directory trees, one top-level row per root in the order
// given: the nodes themselves are the items, one column, children in the
// tree's order. Needs only Qt Core; the glyph is a
// number that the view turns into a picture.
class TDirectoryTreeModel final : public QAbstractItemModel {
    Q_OBJECT

  public:
    // The node's not-selected glyph: 0 an open folder (every node starts so),
    // 1 a closed one.
    static constexpr int GlyphRole = Qt::UserRole + 1;

    explicit TDirectoryTreeModel(QObject* parent = nullptr);

    static TDirectoryNode* NodeOf(const QModelIndex& index);
    QModelIndex IndexOf(const TDirectoryNode* node) const;
    // The first root, or null.
    TDirectoryNode* Root() const { return FRoots.empty() ? nullptr : FRoots.front(); }
    const std::vector<TDirectoryNode*>& Roots() const { return FRoots; }

    // Shows the tree below `root` (nothing for null) in one reset, every
    // glyph the open folder. The tree must stay unchanged until the next call.
    void SetRoot(TDirectoryNode* root);
    // The same for several trees, each root a top-level row.
    void SetRoots(std::vector<TDirectoryNode*> roots);
    void SetGlyph(const TDirectoryNode* node, std::uint8_t glyph);
    // How folder names become text; Windows-1252 until set. Set it before the
    // tree is built anew: the model does not repaint what is shown.
    void SetNameCodec(const TNameCodec& names) { FNames = &names; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<TDirectoryNode*> FRoots;
    // The top-level row of each root: a root's own Row says nothing of it.
    std::unordered_map<const TDirectoryNode*, int> FRootRows;
    const TNameCodec* FNames = &TNameCodec::For(ECodePage::Windows1252);
    // Nodes whose glyph was set to other than 0. Only selected nodes get one,
    // so this stays small however large the tree.
    std::unordered_map<const TDirectoryNode*, std::uint8_t> FGlyphs;
};
