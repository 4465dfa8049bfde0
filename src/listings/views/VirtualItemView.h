#pragma once

#include "views/ScrollAnimation.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QMargins>
#include <QScrollBar>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// A scrolling column of items in cells of one fixed size, in rows of one
/// or more cells, that keeps widgets only for the cells in view: cells that
/// scroll away are bound to the items that scroll in. Where the cells lie is
/// worked out from the scroll position, so a listing of any length costs
/// the same to show and to scroll. The space around and below the cells is
/// the listing's empty area, whose clicks reach emptyAreaClicked() and
/// emptyAreaMenuRequested().
///
/// A subclass makes the cells (usually a DragHostView around the item's
/// look) and binds one to an item whenever it comes into view or its item
/// changed. Cells have the fixed size of the geometry.
class VirtualItemView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    struct Geometry
    {
        int columns{ 1 };
        /// A width of 0 makes each cell as wide as the row (a list).
        QSize cellSize;
        /// Extra width each column may take beyond the cell, cells centred.
        int columnWidth{ 0 };
        int columnSpacing{ 0 };
        int rowSpacing{ 0 };
        QMargins insets;
        bool operator==(const Geometry &) const = default;
    };

    /// Spare cells kept for reuse beyond those in view.
    static constexpr int kSpareCells = 2;
    /// How long scrolling an item into view takes.
    static constexpr platform::Duration kScrollDuration{ 120 };

    explicit VirtualItemView(QWidget *parent = nullptr);
    ~VirtualItemView() override;

    int itemCount() const { return m_itemCount; }
    const Geometry &itemGeometry() const { return m_geometry; }

    /// The item's cell in content coordinates (0, 0 at the top of the
    /// scrolled content).
    QRect cellRect(int index) const;
    /// The item under a point of the viewport, or none for the empty area.
    std::optional<int> indexAt(QPoint viewportPoint) const;
    /// The items whose cells intersect the viewport, first and last; empty
    /// when none.
    std::optional<std::pair<int, int>> visibleRange() const;

    /// The cell bound to the item while it is in view.
    QWidget *cellFor(int index) const;
    /// Every cell widget, bound or spare.
    int cellWidgetCount() const { return int(m_bound.size() + m_spare.size()); }

    /// Scrolls so that the item's cell lies in the vertical centre, easing
    /// out over kScrollDuration.
    void scrollToCenter(int index, bool animated = true);
    ScrollAnimation &scrollAnimation() { return m_scroll; }

protected:
    /// A new cell widget, owned by the viewport from then on.
    virtual QWidget *makeCell() = 0;
    /// Binds the cell to the item (also a cell already showing that item,
    /// when the item changed).
    virtual void bindCell(QWidget *cell, int index) = 0;
    /// The cell left the view; it is kept for a later item.
    virtual void unbindCell(QWidget *) {}
    virtual void emptyAreaClicked() {}
    virtual void emptyAreaMenuRequested(QPoint) {}
    /// Drawn below the cells, in viewport coordinates (dividers).
    virtual void paintBackground(QPainter &, const QRect &) {}

    /// Sets the number of items and the geometry; every cell in view is
    /// bound again when rebind is true, only newly shown ones otherwise.
    void setItems(int count, const Geometry &geometry, bool rebind);
    /// Binds every cell in view again (for example after a selection change).
    void rebindVisible();
    /// The geometry for a width, asked again whenever the width changes.
    virtual Geometry geometryForWidth(int width) const;

    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateScrollRange();
    void layoutCells(bool rebindAll);
    int rowCount() const;
    int rowStride() const;
    int contentHeight() const;

    int m_itemCount{ 0 };
    Geometry m_geometry;
    QHash<int, QWidget *> m_bound;
    std::vector<QWidget *> m_spare;
    std::optional<QPoint> m_emptyPress;
    QScrollBar *m_indicator{ nullptr };
    ScrollAnimation m_scroll;
};
