#pragma once

#include "views/IconCell.h"
#include "views/ListingView.h"

/// The icons view mode: the items of the current folder in a grid of
/// 92-point cells, as many columns as fit, each cell an IconCell. Left and
/// Right step by one item, Up and Down by a row of the grid.
///
/// The browser window places it as it is, like the list.
class IconGridView : public ListingView
{
    Q_OBJECT

public:
    static constexpr int kCellSize = 92;
    static constexpr int kMaximumColumnWidth = 110;
    static constexpr int kColumnSpacing = 8;
    static constexpr int kRowSpacing = 12;
    static constexpr int kInset = 12;

    IconGridView(BrowserState &state, ListingFeed &feed, QWidget *parent = nullptr);
    IconGridView(BrowserState &state, DirectoryWatcher &watcher, QWidget *parent = nullptr);

    /// The number of columns the grid shows at the width: the 92-point
    /// columns with 8 points between them that fit inside the 12-point
    /// insets, at least one.
    static int columnsForWidth(int width);
    /// The size of an Up or Down step.
    int gridColumns() const { return itemGeometry().columns; }

    /// The look of the entry's cell while it is in view.
    IconCell *iconCell(int index) const;

protected:
    Geometry geometryForWidth(int width) const override;
    QWidget *makeContent() override;
    void bindContent(ItemCell *cell, const FileEntry &entry, bool selected,
                     bool contentChanged) override;
    void unbindCell(QWidget *cell) override;
    bool handleTableKey(const platform::KeyEvent &event) override;
};
