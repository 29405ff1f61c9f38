#pragma once

#include "core/tree/DirectoryTree.h"

#include <QWidget>

#include <vector>

class QMenu;
class QTreeView;
class TDirectoryTreeModel;
class TNameCodec;

// The left-hand side of the window: the loaded archive's folder tree with its
// glyphs, hot tracking and the pop-up menu of a folder.
class TTreePane final : public QWidget {
    Q_OBJECT

  public:
    explicit TTreePane(QWidget* parent = nullptr);

    TDirectoryTreeModel& Model() const { return *FModel; }
    // The tree itself, for those who watch its mouse.
    QTreeView& View() const { return *tvDirectories; }

    // Shows the tree below `root` (none for null), every folder expanded and
    // none selected. The tree must stay unchanged until the next call.
    void ShowTree(TDirectoryNode* root, const TNameCodec& names);
    // The same for several trees, one root each, in the order given.
    void ShowTrees(std::vector<TDirectoryNode*> roots, const TNameCodec& names);
    // The node selected, or null.
    TDirectoryNode* SelectedNode() const;
    // Selects `node`; a change of selection is reported before this returns.
    void SelectNode(const TDirectoryNode* node);
    // Gives the tree the focus where it can take it, and selects the first root.
    void FocusAndSelectRoot();
    // The glyph `node` shows once another node is selected: the open folder
    // while it is expanded, the closed one otherwise.
    void KeepGlyphOf(const TDirectoryNode* node);
    void SetContextMenu(QMenu* menu) { FContextMenu = menu; }

  signals:
    // The selection has changed to `node`.
    void FolderSelected(TDirectoryNode* node);

  private:
    TDirectoryTreeModel* FModel = nullptr;
    QTreeView* tvDirectories = nullptr;
    QMenu* FContextMenu = nullptr;
};
