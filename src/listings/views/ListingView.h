#pragma once

#include "BrowserState.h"
#include "FileEntry.h"
#include "dragdrop/TargetingFlag.h"
#include "rules/ListingKeyMonitor.h"
#include "views/Evaluation.h"
#include "views/ListingFeed.h"
#include "views/VirtualItemView.h"

#include <QPointer>

#include <optional>

class DirectoryWatcher;
class FileDropModifier;
class ItemCell;

/// What the list and the icon grid share: they show the browser's current
/// location from a listing feed, follow the shared listing rules (click
/// selection, drag list, item-menu extras, the open routine, the empty
/// area, scrolling the selection into view), are a drop target for the
/// current folder with spring-loaded folder items, and keep a key monitor
/// while on screen. Each adds its look and its key table.
class ListingView : public VirtualItemView
{
    Q_OBJECT

public:
    ~ListingView() override;

    BrowserState &state() const { return *m_state; }
    /// The items as last shown, in order.
    const QList<FileEntry> &entries() const { return m_entries; }
    /// True while a drag is over the listing or one of its folders.
    TargetingFlag &columnTargeted() { return m_columnTargeted; }
    FileDropModifier *dropTarget() const { return m_dropTarget; }
    bool hasKeyMonitor() const { return m_keyMonitor.isInstalled(); }
    /// How many times the view was evaluated.
    int evaluationCount() const { return m_evaluation.count(); }
    /// The cell showing the entry at the index while it is in view.
    ItemCell *itemCell(int index) const;

protected:
    /// A feed of the view's own is made when none is given.
    ListingView(BrowserState &state, ListingFeed *feed, DirectoryWatcher *watcher, QWidget *parent);

    /// The look of a new cell.
    virtual QWidget *makeContent() = 0;
    /// Shows the entry in a cell's look; contentChanged is false when only
    /// the selection can have changed since the cell last showed it.
    virtual void bindContent(ItemCell *cell, const FileEntry &entry, bool selected,
                             bool contentChanged)
            = 0;
    /// The listing's own key table, after Command-R and the key gate; true
    /// when the key is consumed.
    virtual bool handleTableKey(const platform::KeyEvent &event) = 0;

    /// Steps the selection through the entries as shown and selects the
    /// result; true, as every step key is consumed.
    bool stepSelection(int by);

    QWidget *makeCell() override;
    void bindCell(QWidget *cell, int index) override;
    void unbindCell(QWidget *cell) override;
    void emptyAreaClicked() override;
    void emptyAreaMenuRequested(QPoint globalPos) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    Evaluation &evaluation() { return m_evaluation; }

private:
    void evaluate();
    bool handleKey(const platform::KeyEvent &event);
    void selectionChanged(const std::optional<QUrl> &selection);
    std::optional<int> shownIndex(const QUrl &url) const;
    QList<QUrl> shownOrder() const;

    QPointer<BrowserState> m_state;
    QPointer<ListingFeed> m_feed;
    QList<FileEntry> m_entries;
    quint64 m_generation{ 0 };
    std::optional<QUrl> m_shownFolder;
    std::optional<QUrl> m_lastSelection;
    std::optional<QUrl> m_scrollTarget;
    /// The position of the last arrow step's result.
    std::optional<qsizetype> m_stepHint;
    TargetingFlag m_columnTargeted;
    FileDropModifier *m_dropTarget{ nullptr };
    ListingKeyMonitor m_keyMonitor;
    Evaluation m_evaluation;
};
