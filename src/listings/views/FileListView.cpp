/*
 * Lays a listing out as a single column of equally high rows with a faint line under each. The
 * overrides supply the geometry, make a RowContent for a cell and fill it from an entry, and
 * paintBackground draws into the gaps that the geometry leaves between rows. One shared style
 * feeds both the row widgets and the row height, so the two agree.
 */
#include "views/FileListView.h"

#include "core/FileURL.h"
#include "desktop/Workspace.h"
#include "events/KeyEvent.h"
#include "rules/ListingRules.h"
#include "views/ItemCell.h"
#include "windows/Fonts.h"

#include <QApplication>
#include <QPainter>

namespace {

/// The divider below each row, drawn at this opacity.
constexpr qreal kDividerOpacity = 0.4;
/// The separator colour: the text colour, faint.
constexpr qreal kSeparatorOpacity = 0.1;
constexpr int kDividerHeight = 1;
constexpr qreal kCaption2Size = 10;

} // namespace

FileListView::FileListView(BrowserState &state, ListingFeed &feed, QWidget *parent)
    : ListingView(state, &feed, nullptr, parent)
{}

FileListView::FileListView(BrowserState &state, DirectoryWatcher &watcher, QWidget *parent)
    : ListingView(state, nullptr, &watcher, parent)
{}

const RowContent::Style &FileListView::rowStyle()
{
    // Built on the first call and then kept, so the font is the application's font at that moment.
    static const RowContent::Style style = [] {
        RowContent::Style s;
        s.iconSize = 18;
        s.spacing = 8;
        s.font = QApplication::font();
        s.insets = QMargins(12, 5, 12, 5);
        s.chevronFont = platform::Fonts::sized(QApplication::font(), kCaption2Size);
        // The chevron is drawn in the tertiary level of the row's colour.
        s.chevronOpacity = 0.3;
        s.selectedChevronOpacity = 0.3;
        return s;
    }();
    return style;
}

int FileListView::rowHeight()
{
    return RowContent::rowHeight(rowStyle());
}

RowContent *FileListView::rowContent(int index) const
{
    ItemCell *cell = itemCell(index);
    return cell ? cell->content<RowContent>() : nullptr;
}

VirtualItemView::Geometry FileListView::geometryForWidth(int) const
{
    Geometry geometry;
    geometry.columns = 1;
    geometry.cellSize = QSize(0, rowHeight());
    // The spacing is exactly the divider's height, which leaves the gap that paintBackground
    // fills.
    geometry.rowSpacing = kDividerHeight;
    return geometry;
}

QWidget *FileListView::makeContent()
{
    return new RowContent(rowStyle());
}

void FileListView::bindContent(ItemCell *cell, const FileEntry &entry, bool selected,
                               bool contentChanged)
{
    auto *row = cell->content<RowContent>();
    // A change of selection alone skips the icon lookup and leaves the row's icon and name as they
    // are.
    if (!contentChanged) {
        row->setSelected(selected);
        return;
    }
    const QString path = platform::FileURL::path(entry.url);
    row->setItem(platform::Workspace::icon(path, entry.isDirectory),
                 platform::FileURL::lastPathComponent(entry.url), entry.isDirectory, selected);
}

bool FileListView::handleTableKey(const platform::KeyEvent &event)
{
    switch (event.keyCode()) {
    case platform::KeyCode::upArrow:
        return stepSelection(-1);
    case platform::KeyCode::downArrow:
        return stepSelection(+1);
    default:
        return ListingRules::openOrPreview(event, state());
    }
}

void FileListView::paintBackground(QPainter &painter, const QRect &rect)
{
    const auto range = visibleRange();
    if (!range)
        return;
    QColor color = palette().color(QPalette::WindowText);
    // The two factors multiply to an opacity of 0.04.
    color.setAlphaF(float(kSeparatorOpacity * kDividerOpacity));
    const int offset = verticalScrollBar()->value();
    for (int index = range->first; index <= range->second; ++index) {
        // Cell rectangles are in content coordinates; subtracting the scroll offset brings them
        // into the viewport, where the painter works.
        const QRect cell = cellRect(index).translated(0, -offset);
        // QRect::bottom() is the last row of pixels inside the cell, so one more is the first
        // below it: a cell at 0 with height 28 has its divider at 28.
        const QRect divider(0, cell.bottom() + 1, viewport()->width(), kDividerHeight);
        if (divider.intersects(rect))
            painter.fillRect(divider, color);
    }
}
