#pragma once

#include "BrowserState.h"
#include "FileEntry.h"
#include "rules/ListingKeyMonitor.h"
#include "views/Evaluation.h"
#include "views/ScrollAnimation.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <optional>
#include <vector>

class ColumnPane;

/// The columns view mode: the folders opened on the way from a starting
/// folder side by side, left to right, each a ColumnPane. Selecting a folder
/// opens its column on the right; selecting anything closes the columns
/// right of it. The view writes its deepest folder into the state's current
/// folder directly (no history); any other change of the current folder
/// reduces it to one column for the new folder; a selection made elsewhere
/// is shown in the column of its folder. It owns the keyboard of the column
/// mode.
///
/// The browser window places it as it is; it lists its columns itself.
class ColumnsView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 220;
    static constexpr int kDividerWidth = 1;
    static constexpr platform::Duration kScrollDuration{ 180 };
    static constexpr platform::Duration kSpringCloseDuration{ 250 };

    explicit ColumnsView(BrowserState &state, QWidget *parent = nullptr);
    ~ColumnsView() override;

    BrowserState &state() const { return *m_state; }
    const QList<QUrl> &columnRoots() const { return m_columnRoots; }
    const QList<std::optional<QUrl>> &columnSelections() const { return m_columnSelections; }
    const std::optional<QUrl> &selfSyncedURL() const { return m_selfSyncedURL; }
    /// The column the arrow keys act on: the rightmost with a selection, or
    /// the first.
    int activeColumnIndex() const;

    /// The pane of a column, once the view has shown it.
    ColumnPane *pane(int index) const;
    /// The rows of the deepest column while the view is on screen and that
    /// column lists the folder with the filter, as the state's order has
    /// them; else none. For the browser's item count, so that the count and
    /// the column share one listing.
    const QList<FileEntry> *deepestListing(const QUrl &folder, const QString &filter);
    int paneCount() const { return int(m_panes.size()); }
    bool hasKeyMonitor() const { return m_keyMonitor.isInstalled(); }
    int evaluationCount() const { return m_evaluation.count(); }
    ScrollAnimation &scrollAnimation() { return m_scroll; }

Q_SIGNALS:
    /// The deepest column shows a new listing.
    void deepestListed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void select(const QUrl &url, int index);
    void clearSelection(int index);
    void springLoadToColumn(int index);
    void resetColumns();
    void syncCurrentURLToDeepestFolder();
    void mirrorExternalSelection(const std::optional<QUrl> &selection);
    void currentURLChanged(const QUrl &url);
    void selectionChanged(const std::optional<QUrl> &selection);

    bool handleKey(const platform::KeyEvent &event);
    bool handleTableKey(const platform::KeyEvent &event);
    void moveWithinColumn(int column, int delta);
    void drillRight(int column);
    /// The column's rows as its pane shows them.
    const QList<FileEntry> &listing(int column);

    void cut(int count);
    void evaluate();
    void layoutPanes();
    void updateScrollRange();

    QPointer<BrowserState> m_state;
    QList<QUrl> m_columnRoots;
    QList<std::optional<QUrl>> m_columnSelections;
    std::optional<QUrl> m_selfSyncedURL;
    bool m_onScreen{ false };
    QUrl m_lastCurrentURL;
    std::optional<QUrl> m_lastSelection;
    std::vector<ColumnPane *> m_panes;
    /// The column and position of the last arrow step's result.
    std::optional<std::pair<int, qsizetype>> m_stepHint;
    int m_shownColumnCount{ 0 };
    platform::Duration m_nextScrollDuration{ kScrollDuration };
    ListingKeyMonitor m_keyMonitor;
    ScrollAnimation m_scroll;
    Evaluation m_evaluation;
};
