/*
 * Wraps a tree view and its folder model in one widget and turns changes of selection into a
 * signal carrying the node. Trees go in through the model, which gets the name codec first and the
 * roots second, and are then expanded. Selections made by code take the same path as clicks,
 * through the view's selection model, so they emit the signal too.
 */
#include "gui/window/TreePane.h"

#include "gui/models/DirectoryTreeModel.h"
#include "gui/window/Glyphs.h"
#include "gui/window/ViewParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>

TTreePane::TTreePane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TreePane"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new TDirectoryTreeView(this);
    tvDirectories = tree;
    tree->setObjectName(QStringLiteral("tvDirectories"));
    FModel = new TDirectoryTreeModel(this);
    tree->setModel(FModel);
    tree->setItemDelegate(new TFolderTreeDelegate(tree));
    tree->setHeaderHidden(true);
    // Sized to its contents and not stretched, the column can grow wider than the view, which then
    // scrolls sideways.
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    tree->setIndentation(19);
    tree->setRootIsDecorated(true);
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setMouseTracking(true);
    tree->viewport()->setAttribute(Qt::WA_Hover);
    layout->addWidget(tree);
    // Ignored lets the splitter shrink the tree to nothing.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    tree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // The selection model exists only since setModel above, and another setModel would replace it
    // and lose this connection.
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // Holds only what became selected, so a selection that is merely cleared emits
                // nothing.
                const QModelIndexList indexes = selected.indexes();
                if (!indexes.isEmpty()) emit FolderSelected(TDirectoryTreeModel::NodeOf(indexes.first()));
            });
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is looked up at each request, so it may be set after construction; the position
        // comes in viewport coordinates.
        if (FContextMenu != nullptr) FContextMenu->popup(tvDirectories->viewport()->mapToGlobal(at));
    });
}

void TTreePane::ShowTree(TDirectoryNode* root, const TNameCodec& names) {
    // The view paints once the event loop runs again, the tree expanded.
    FModel->SetNameCodec(names);
    FModel->SetRoot(root);
    if (root != nullptr) tvDirectories->expandAll();
}

void TTreePane::ShowTrees(std::vector<TDirectoryNode*> roots, const TNameCodec& names) {
    FModel->SetNameCodec(names);
    FModel->SetRoots(std::move(roots));
    tvDirectories->expandAll();
}

TDirectoryNode* TTreePane::SelectedNode() const {
    const QModelIndexList selected = tvDirectories->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : TDirectoryTreeModel::NodeOf(selected.first());
}

void TTreePane::SelectNode(const TDirectoryNode* node) {
    tvDirectories->selectionModel()->setCurrentIndex(FModel->IndexOf(node),
                                                     QItemSelectionModel::ClearAndSelect);
}

void TTreePane::FocusAndSelectRoot() {
    // False too while a parent is hidden: before the window shows, only the selection is made.
    const bool canFocus = tvDirectories->isVisible() && tvDirectories->isEnabled() &&
                          tvDirectories->focusPolicy() != Qt::NoFocus;
    if (canFocus) tvDirectories->setFocus();
    // The root selected already changes nothing.
    SelectNode(FModel->Root());
}

void TTreePane::KeepGlyphOf(const TDirectoryNode* node) {
    // A folder without children counts as closed whatever the view says; `node` must not be null.
    const bool expanded = !node->Children.empty() && tvDirectories->isExpanded(FModel->IndexOf(node));
    FModel->SetGlyph(node, expanded ? kOpenFolderGlyph : kClosedFolderGlyph);
}
