/*
 * Shows a long list or grid with widgets only for the rows in view. setItems() takes the count and
 * geometry, updateScrollRange() turns them into the scroll bar's range, and layoutCells() places,
 * binds and recycles the cells; scrolling and resizing end there too. The range has to be set
 * before the layout, because visibleRange() works from the bar's value. A cell sits in m_bound
 * under its item's index while in view, and waits hidden in m_spare for reuse after that.
 */
#include "views/VirtualItemView.h"

#include "views/ScrollIndicator.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

VirtualItemView::VirtualItemView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_scroll(verticalScrollBar())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setBackgroundRole(QPalette::Window);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The indicator lies over the content, as overlay scroll bars do, so the
    // width the layout is computed from is the whole width of the view.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_indicator = new ScrollIndicator(this);
    m_indicator->hide();
    QScrollBar *bar = verticalScrollBar();
    // The built-in bar stays hidden and holds the position; the indicator mirrors it and passes
    // drags back. The two value connections do not loop, since setValue() emits valueChanged only
    // when the value differs.
    connect(bar, &QScrollBar::rangeChanged, m_indicator, &QScrollBar::setRange);
    connect(bar, &QScrollBar::valueChanged, m_indicator, &QScrollBar::setValue);
    connect(m_indicator, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
}

VirtualItemView::~VirtualItemView() = default;

// Rounds up so that a partly filled last row counts: 10 items in 4 columns give 13 / 4 = 3 rows. A
// column count of 0 is taken as 1.
int VirtualItemView::rowCount() const
{
    const int columns = std::max(m_geometry.columns, 1);
    return (m_itemCount + columns - 1) / columns;
}

// Kept to at least 1 because indexAt() and visibleRange() divide by it.
int VirtualItemView::rowStride() const
{
    return std::max(m_geometry.cellSize.height() + m_geometry.rowSpacing, 1);
}

int VirtualItemView::contentHeight() const
{
    const int rows = rowCount();
    // The last row has no spacing below it: 3 rows of height 50 with a spacing of 10 take 3 * 60 -
    // 10 = 170.
    const int cells = rows == 0 ? 0 : rows * rowStride() - m_geometry.rowSpacing;
    return m_geometry.insets.top() + cells + m_geometry.insets.bottom();
}

// Gives the cell's place in content coordinates, before the scroll offset is taken off.
QRect VirtualItemView::cellRect(int index) const
{
    const int columns = std::max(m_geometry.columns, 1);
    const int row = index / columns;
    const int column = index % columns;
    const int y = m_geometry.insets.top() + row * rowStride();
    // A cell width of 0 or less stands for cells that fill the viewport between the insets. The
    // column plays no part in x then, so this suits a single column.
    if (m_geometry.cellSize.width() <= 0) {
        const int width
                = viewport()->width() - m_geometry.insets.left() - m_geometry.insets.right();
        return QRect(m_geometry.insets.left(), y, std::max(width, 0), m_geometry.cellSize.height());
    }
    const int columnWidth = std::max(m_geometry.columnWidth, m_geometry.cellSize.width());
    // The cell is centred in its column: with a left inset of 10, columns 100 wide, a spacing of 5
    // and cells 80 wide, column 1 gives 10 + 105 + 10 = 125.
    const int x = m_geometry.insets.left() + column * (columnWidth + m_geometry.columnSpacing)
                  + (columnWidth - m_geometry.cellSize.width()) / 2;
    return QRect(QPoint(x, y), m_geometry.cellSize);
}

std::optional<int> VirtualItemView::indexAt(QPoint viewportPoint) const
{
    const QPoint point = viewportPoint + QPoint(0, verticalScrollBar()->value());
    const int top = point.y() - m_geometry.insets.top();
    if (top < 0 || m_itemCount == 0)
        return std::nullopt;
    const int row = top / rowStride();
    if (row >= rowCount())
        return std::nullopt;
    const int columns = std::max(m_geometry.columns, 1);
    // Division settles the row, but the column is found by testing the cells' rectangles, so a
    // point in the spacing or past the last item of a short row hits nothing.
    for (int column = 0; column < columns; ++column) {
        const int index = row * columns + column;
        if (index < m_itemCount && cellRect(index).contains(point))
            return index;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> VirtualItemView::visibleRange() const
{
    if (m_itemCount == 0)
        return std::nullopt;
    // Both edges are measured from the top of the first row, so a negative bottom means that only
    // the top inset is in view.
    const int top = verticalScrollBar()->value() - m_geometry.insets.top();
    const int bottom = top + std::max(viewport()->height(), 1) - 1;
    if (bottom < 0)
        return std::nullopt;
    // A row is in view while its cell is; the spacing below a cell is not,
    // so a top edge in that spacing begins the range at the next row.
    const int cellHeight = m_geometry.cellSize.height();
    // For cells 50 high with a stride of 60, a top of 49 still shows row 0, while 50 to 109 begin
    // at row 1 and 110 at row 2.
    const int firstRow = top < cellHeight ? 0 : (top - cellHeight + rowStride()) / rowStride();
    const int lastRow = std::min(bottom / rowStride(), rowCount() - 1);
    if (firstRow > lastRow)
        return std::nullopt;
    const int columns = std::max(m_geometry.columns, 1);
    // Whole rows are taken, with the end cut to the last item: 10 items in 4 columns with rows 1
    // and 2 in view give 4 to 9.
    return std::pair(firstRow * columns, std::min(lastRow * columns + columns, m_itemCount) - 1);
}

QWidget *VirtualItemView::cellFor(int index) const
{
    return m_bound.value(index, nullptr);
}

void VirtualItemView::scrollToCenter(int index, bool animated)
{
    if (index < 0 || index >= m_itemCount)
        return;
    const QRect cell = cellRect(index);
    const int target = cell.center().y() - viewport()->height() / 2;
    QScrollBar *bar = verticalScrollBar();
    // Items near either end cannot be centred, so the target is held to the bar's range; that
    // range must already fit the current items.
    const int clamped = std::clamp(target, bar->minimum(), bar->maximum());
    m_scroll.animate(clamped, animated ? kScrollDuration : platform::Duration::zero());
}

// Pass rebind as true when the items behind the same indexes, or their state, may have changed;
// otherwise only cells that come into view are bound.
void VirtualItemView::setItems(int count, const Geometry &geometry, bool rebind)
{
    const bool changed = count != m_itemCount || !(geometry == m_geometry);
    m_itemCount = std::max(count, 0);
    m_geometry = geometry;
    updateScrollRange();
    layoutCells(rebind);
    // Only a new layout changes what lies between the cells; a cell whose
    // item changed repaints itself.
    if (changed)
        viewport()->update();
}

void VirtualItemView::rebindVisible()
{
    layoutCells(true);
}

// Keeps the current geometry at any width; a layout whose columns depend on the width has to
// override this.
VirtualItemView::Geometry VirtualItemView::geometryForWidth(int) const
{
    return m_geometry;
}

void VirtualItemView::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int visible = viewport()->height();
    // A shorter range can lower the bar's value, which leads through scrollContentsBy() into
    // layoutCells() at once. The count and geometry must therefore be the new ones before this
    // runs.
    bar->setRange(0, std::max(contentHeight() - visible, 0));
    bar->setPageStep(std::max(visible, 1));
    // One row a step, but no more than a quarter of the view: a stride of 60 in a view 200 high
    // gives 50.
    bar->setSingleStep(std::max(std::min(rowStride(), visible / 4), 1));
    m_indicator->setPageStep(bar->pageStep());
    m_indicator->setSingleStep(bar->singleStep());
    m_indicator->setVisible(bar->maximum() > 0);
    const int width = m_indicator->sizeHint().width();
    m_indicator->setGeometry(this->width() - width, 0, width, height());
    m_indicator->raise();
}

// Works in three passes: cells outside the range are released, each index in the range gets a
// cell, and leftovers go to the spares. A new index takes a released cell first, then a spare one,
// and makeCell() is called only when both have run out.
void VirtualItemView::layoutCells(bool rebindAll)
{
    const auto range = visibleRange();
    // Cells that scrolled away are bound to the items that scrolled in while
    // they are still shown: only the ones left over are hidden.
    std::vector<QWidget *> released;
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (range && it.key() >= range->first && it.key() <= range->second) {
            ++it;
            continue;
        }
        QWidget *cell = it.value();
        it = m_bound.erase(it);
        unbindCell(cell);
        released.push_back(cell);
    }
    const int offset = verticalScrollBar()->value();
    if (range) {
        for (int index = range->first; index <= range->second; ++index) {
            QWidget *cell = m_bound.value(index, nullptr);
            const bool fresh = !cell;
            bool hidden = false;
            if (fresh) {
                if (!released.empty()) {
                    cell = released.back();
                    released.pop_back();
                } else if (!m_spare.empty()) {
                    cell = m_spare.back();
                    m_spare.pop_back();
                    hidden = true;
                } else {
                    cell = makeCell();
                    cell->setParent(viewport());
                    hidden = true;
                }
                m_bound.insert(index, cell);
            }
            cell->setGeometry(cellRect(index).translated(0, -offset));
            if (fresh || rebindAll)
                bindCell(cell, index);
            // Shown only once it is placed and bound, so that a spare cell does not appear with
            // its former item or position.
            if (hidden)
                cell->show();
        }
    }
    for (QWidget *cell : released) {
        cell->hide();
        m_spare.push_back(cell);
    }
    // A cell may be the one whose click led here, so it goes on a later turn.
    while (m_spare.size() > std::size_t(kSpareCells)) {
        m_spare.back()->deleteLater();
        m_spare.pop_back();
    }
}

void VirtualItemView::scrollContentsBy(int, int)
{
    // Scrolling leaves the items as they are, so cells that stay in view are only moved.
    layoutCells(false);
    // What lies between the cells moved with them.
    viewport()->update();
}

void VirtualItemView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The new geometry comes first, as the content height and thus the scroll range follow from
    // it.
    m_geometry = geometryForWidth(width());
    updateScrollRange();
    layoutCells(false);
    viewport()->update();
}

void VirtualItemView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    paintBackground(painter, event->rect());
}

void VirtualItemView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_emptyPress.reset();
    // Remembers only left presses that miss the cells. mouseReleaseEvent() asks the same of the
    // release, so a press that begins or ends on a cell is no click on the empty area.
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()))
        m_emptyPress = event->position().toPoint();
}

void VirtualItemView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool tapped = m_emptyPress && event->button() == Qt::LeftButton
                        && !indexAt(event->position().toPoint());
    m_emptyPress.reset();
    if (tapped)
        emptyAreaClicked();
}

void VirtualItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press of its own.
    mousePressEvent(event);
}

void VirtualItemView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (!indexAt(event->pos()))
        emptyAreaMenuRequested(event->globalPos());
}
