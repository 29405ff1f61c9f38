/*
 * Paints the folder tree's branch lines, adjusts how tree and list cells show selection, and
 * steers the splitter between them. The delegates let the base class fill the style option first
 * and then change it, so the actual painting stays with the style. A splitter drag runs from the
 * handle, which turns the mouse position into a wanted width, to DragTreeEdgeTo, which limits that
 * width and sets both sizes. The functions at the end add behaviour to existing widgets through
 * helpers that live as long as the widget.
 */
#include "gui/window/ViewParts.h"

#include "gui/models/DirectoryTreeModel.h"
#include "gui/window/Glyphs.h"
#include "gui/window/SplitterRule.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>

namespace {

void DrawDottedLine(QPainter* painter, QPoint from, QPoint to) {
    // Every other pixel, anchored on even coordinates so neighbouring rows join.
    if (from.x() == to.x()) {
        // An odd start moves on by one: from 21 to 26 the dots fall on 22, 24 and 26. Both ends
        // count, and a start past the end draws nothing, so callers pass the top or left point
        // first.
        for (int y = from.y() + ((from.y() & 1) ? 1 : 0); y <= to.y(); y += 2)
            painter->drawPoint(from.x(), y);
    } else {
        for (int x = from.x() + ((from.x() & 1) ? 1 : 0); x <= to.x(); x += 2)
            painter->drawPoint(x, from.y());
    }
}

bool HasNextSibling(const QModelIndex& index) {
    // Relies on the model giving an invalid index for a row past the last one, so no row count is
    // needed.
    return index.sibling(index.row() + 1, 0).isValid();
}

// A selection shows only in the control that has the focus.
void HideSelectionUnlessFocused(QStyleOptionViewItem* option) {
    // An option without a widget counts as unfocused and loses its highlight too.
    if (option->widget == nullptr || !option->widget->hasFocus())
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
}

class TDoubleClickFilter final : public QObject {
  public:
    TDoubleClickFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), FHandler(std::move(handler)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The handler runs before the widget sees the event. The base class then returns false, so
        // the widget still handles the double click itself.
        if (event->type() == QEvent::MouseButtonDblClick) FHandler();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> FHandler;
};

} // namespace

namespace {

// Highlights only a selected node's text, not the lines and button before it.
class TTextOnlySelectionStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ItemView_ShowDecorationSelected) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TDirectoryTreeView::TDirectoryTreeView(QWidget* parent) : QTreeView(parent) {
    auto* style = new TTextOnlySelectionStyle;
    // setStyle does not take ownership; as the view's child, the style is deleted with it.
    style->setParent(this);
    setStyle(style);
}

// Replaces the base drawing entirely and works from right to left: first the node's own column,
// then one column further left for each ancestor.
void TDirectoryTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    const int indent = indentation();
    const int midY = rect.top() + rect.height() / 2;
    painter->save();
    painter->setPen(palette().color(QPalette::Dark));

    // This node's own column: the elbow to its text and, below, the line on to
    // the next sibling.
    int column = rect.right() + 1 - indent;
    // With an indentation of 20 and rect.right() at 39, the column starts at 20 and its line runs
    // at x = 30; the parent's line is then at x = 10.
    const int midX = column + indent / 2;
    DrawDottedLine(painter, {midX, rect.top()}, {midX, HasNextSibling(index) ? rect.bottom() : midY});
    DrawDottedLine(painter, {midX, midY}, {column + indent - 2, midY});

    // Every ancestor with a later sibling keeps its line going through this row.
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
        // Moves left before the test, because an ancestor without a later sibling still takes up
        // its column.
        column -= indent;
        if (HasNextSibling(ancestor))
            DrawDottedLine(painter, {column + indent / 2, rect.top()}, {column + indent / 2, rect.bottom()});
    }

    if (model()->hasChildren(index)) {
        // A one-pixel outline makes the rectangle one pixel larger than its size, so 8 gives 9
        // pixels, from midX - 4 to midX + 4, centred on the lines. It is drawn after them so that
        // its filling hides the dots beneath.
        const QRect box(midX - 4, midY - 4, 8, 8);
        painter->setPen(palette().color(QPalette::Mid));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(midX - 2, midY, midX + 2, midY);
        if (!isExpanded(index)) painter->drawLine(midX, midY - 2, midX, midY + 2);
    }
    painter->restore();
}

// The order must match the glyph constants, which serve as indexes in initStyleOption: the open
// folder at 0, the closed one at 1.
TFolderTreeDelegate::TFolderTreeDelegate(QObject* parent)
    : QStyledItemDelegate(parent), FIcons{FolderIcon(kOpenFolderGlyph), FolderIcon(kClosedFolderGlyph)} {}

void TFolderTreeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The selected node shows the open folder whatever its own glyph says.
    const bool closed = !(option->state & QStyle::State_Selected) &&
                        index.data(TDirectoryTreeModel::GlyphRole).toInt() == kClosedFolderGlyph;
    // The base class sets this flag only when the model supplies a decoration; without it the icon
    // set here would not be drawn.
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->icon = FIcons[closed ? kClosedFolderGlyph : kOpenFolderGlyph];
    option->decorationSize = QSize(16, 16);
    if ((option->state & QStyle::State_MouseOver) && !(option->state & QStyle::State_Selected)) {
        option->font.setUnderline(true);
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Link));
    }
    // Must come last, since the icon and the hot-tracking above depend on the real selection.
    // Cleared earlier, a selected node in an unfocused tree could show a closed folder.
    HideSelectionUnlessFocused(option);
}

void TNameCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    HideSelectionUnlessFocused(option);
}

void TPlainCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
}

namespace {

class TBrowserSplitterHandle final : public QSplitterHandle {
  public:
    TBrowserSplitterHandle(Qt::Orientation orientation, TBrowserSplitter* parent)
        : QSplitterHandle(orientation, parent), FSplitter(parent) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Remembers where inside the handle the drag began, so that the edge does not jump to the
        // mouse on the first move.
        if (event->button() == Qt::LeftButton) FGrabOffset = event->position().toPoint().x();
        QSplitterHandle::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        // The handle moves during the drag, so the position is taken relative to the splitter. A
        // handle grabbed at 3 with the mouse now at 253 asks for 250. The base class is not
        // called, as it would apply its own move.
        const int x = FSplitter->mapFromGlobal(event->globalPosition().toPoint()).x() - FGrabOffset;
        FSplitter->DragTreeEdgeTo(x);
    }

  private:
    TBrowserSplitter* FSplitter;
    int FGrabOffset = 0;
};

} // namespace

TBrowserSplitter::TBrowserSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setHandleWidth(1);
    setOpaqueResize(true);
    setChildrenCollapsible(false);
}

void TBrowserSplitter::DragTreeEdgeTo(int requested) {
    const int width = SplitterTreeWidth(requested, this->width());
    // The sum of both sizes is kept. In a splitter 401 wide with sizes adding up to 400, a request
    // for 390 is limited to 370 and leaves the list 30; a request for 30 becomes 0 and assigns all
    // 400 to the list.
    const int total = sizes().value(0) + sizes().value(1);
    setSizes({width, total - width});
}

QSplitterHandle* TBrowserSplitter::createHandle() {
    // This handle is what routes drags to DragTreeEdgeTo; the splitter, as its parent, owns it.
    return new TBrowserSplitterHandle(orientation(), this);
}

void OnDoubleClick(QWidget* widget, std::function<void()> handler) {
    // The filter is the widget's child and needs no removal. A second call adds another handler
    // and does not replace the first.
    widget->installEventFilter(new TDoubleClickFilter(widget, std::move(handler)));
}

void KeepMinimumSectionWidths(QHeaderView* header, QList<int> minimumWidths) {
    QObject::connect(header, &QHeaderView::sectionResized, header,
                     [header, minimumWidths](int section, int, int newSize) {
                         // A section beyond the list gets 0 and so has no limit. Resizing emits
                         // the signal again: with a minimum of 60, a drag to 40 is set to 60, and
                         // the second call finds 60 < 60 false and stops.
                         const int minimum = minimumWidths.value(section);
                         if (newSize < minimum) header->resizeSection(section, minimum);
                     });
}
