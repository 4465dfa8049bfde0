#pragma once

#include "views/ListingView.h"
#include "views/RowContent.h"

/// The list view mode: one row per item of the current location, each with
/// its icon, its name and, for folders, a chevron, under a divider. Up and
/// Down step the selection, Return opens, Space previews. Also the view of
/// the Recents location whatever the view mode.
///
/// The browser window places it as it is: it lists the location itself,
/// evaluated at most once per turn while visible, and lists a folder again
/// only when the feed's inputs changed.
class FileListView : public ListingView
{
    Q_OBJECT

public:
    /// Shows what the feed lists; the feed may be shared with the item count.
    FileListView(BrowserState &state, ListingFeed &feed, QWidget *parent = nullptr);
    /// Shows the state's current folder, listed again when the watcher's
    /// counter moves.
    FileListView(BrowserState &state, DirectoryWatcher &watcher, QWidget *parent = nullptr);

    static const RowContent::Style &rowStyle();
    /// The height of a row, without the divider below it.
    static int rowHeight();

    /// The look of the entry's row while it is in view.
    RowContent *rowContent(int index) const;

protected:
    Geometry geometryForWidth(int width) const override;
    QWidget *makeContent() override;
    void bindContent(ItemCell *cell, const FileEntry &entry, bool selected,
                     bool contentChanged) override;
    bool handleTableKey(const platform::KeyEvent &event) override;
    void paintBackground(QPainter &painter, const QRect &rect) override;
};
