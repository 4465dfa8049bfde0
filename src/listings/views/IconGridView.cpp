/*
 * Arranges a listing as a grid of square cells and moves the selection through it in two
 * dimensions. The column count is derived from the width and stored in the geometry, and the
 * vertical arrow keys step by that same count, so they follow the layout on screen. Cells are
 * IconCell widgets, filled on binding and stopped from loading on unbinding.
 */
#include "views/IconGridView.h"

#include "core/FileURL.h"
#include "desktop/Workspace.h"
#include "events/KeyEvent.h"
#include "rules/ListingRules.h"
#include "views/ItemCell.h"

#include <algorithm>

IconGridView::IconGridView(BrowserState &state, ListingFeed &feed, QWidget *parent)
    : ListingView(state, &feed, nullptr, parent)
{}

IconGridView::IconGridView(BrowserState &state, DirectoryWatcher &watcher, QWidget *parent)
    : ListingView(state, nullptr, &watcher, parent)
{}

int IconGridView::columnsForWidth(int width)
{
    const int inner = std::max(width - 2 * kInset, 0);
    // Each column but the last carries a gap, so one extra gap is added before dividing by cell
    // plus gap. Width 524 leaves 500 inside the insets, and 508 / 100 gives 5 columns, which take
    // 492.
    return std::max((inner + kColumnSpacing) / (kCellSize + kColumnSpacing), 1);
}

IconCell *IconGridView::iconCell(int index) const
{
    ItemCell *cell = itemCell(index);
    return cell ? cell->content<IconCell>() : nullptr;
}

VirtualItemView::Geometry IconGridView::geometryForWidth(int width) const
{
    Geometry geometry;
    geometry.columns = columnsForWidth(width);
    geometry.cellSize = QSize(kCellSize, kCellSize);
    // The columns share the width between them, up to their largest width;
    // each cell is centred in its column.
    const int inner = std::max(width - 2 * kInset, 0);
    // At width 524 the five columns share 500 - 32 = 468, so each gets 93. A lone column in a
    // narrow view is held at 92, even if that exceeds the space.
    const int shared = (inner - (geometry.columns - 1) * kColumnSpacing) / geometry.columns;
    geometry.columnWidth = std::clamp(shared, kCellSize, kMaximumColumnWidth);
    geometry.columnSpacing = kColumnSpacing;
    geometry.rowSpacing = kRowSpacing;
    geometry.insets = QMargins(kInset, kInset, kInset, kInset);
    return geometry;
}

QWidget *IconGridView::makeContent()
{
    return new IconCell;
}

void IconGridView::bindContent(ItemCell *cell, const FileEntry &entry, bool selected,
                               bool contentChanged)
{
    auto *look = cell->content<IconCell>();
    // Calling setItem for a mere selection change would drop the thumbnail and request it again.
    if (!contentChanged) {
        look->setSelected(selected);
        return;
    }
    look->setItem(entry.url, entry.isDirectory,
                  platform::Workspace::icon(platform::FileURL::path(entry.url), entry.isDirectory),
                  selected);
}

void IconGridView::unbindCell(QWidget *cell)
{
    ListingView::unbindCell(cell);
    // setItem cancels a load only when the cell receives another item; this ends it as soon as the
    // cell is unbound.
    static_cast<ItemCell *>(cell)->content<IconCell>()->cancelThumbnail();
}

bool IconGridView::handleTableKey(const platform::KeyEvent &event)
{
    switch (event.keyCode()) {
    case platform::KeyCode::leftArrow:
        return stepSelection(-1);
    case platform::KeyCode::rightArrow:
        return stepSelection(+1);
    case platform::KeyCode::downArrow:
        // With 5 columns, Down from item 7 aims at item 12, directly below it.
        return stepSelection(gridColumns());
    case platform::KeyCode::upArrow:
        return stepSelection(-gridColumns());
    default:
        return ListingRules::openOrPreview(event, state());
    }
}
