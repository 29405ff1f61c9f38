#pragma once

#include <QIcon>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

// The folder tree's look: dotted lines from each node to its parent's line,
// with boxed +/- buttons, as a desktop file tree draws them.
class TDirectoryTreeView final : public QTreeView {
    Q_OBJECT

  public:
    explicit TDirectoryTreeView(QWidget* parent = nullptr);

  protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
};

// Draws each folder node with its glyph (the open folder while selected) and
// the node under the mouse hot-tracked: underlined in the link colour.
class TFolderTreeDelegate final : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit TFolderTreeDelegate(QObject* parent = nullptr);

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    QIcon FIcons[2];
};

// The name cell of the file list: highlighted while selected, but only while
// the list has the focus.
class TNameCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A cell never highlighted, so a selected list row lights up only its name.
class TPlainCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A splitter between the tree (first) and the list whose drags follow
// SplitterTreeWidth: the list keeps 30 pixels, a narrow tree collapses to 0.
class TBrowserSplitter final : public QSplitter {
    Q_OBJECT

  public:
    explicit TBrowserSplitter(QWidget* parent = nullptr);
    // Moves the tree's edge as a drag to `requested` would.
    void DragTreeEdgeTo(int requested);

  protected:
    QSplitterHandle* createHandle() override;
};

// Runs `handler` for every double click anywhere on `widget`.
void OnDoubleClick(QWidget* widget, std::function<void()> handler);

// Keeps each listed header section at least its given width.
void KeepMinimumSectionWidths(QHeaderView* header, QList<int> minimumWidths);
