/*
 * Keeps the cells in step with the feed, the selection and the current folder. Signals only
 * invalidate m_evaluation, whose callback evaluate() takes over the feed's entries, lays out and
 * rebinds the cells, points the drop target at the folder and carries out a pending scroll.
 * Showing the view and pressing a key flush the evaluation first, so both work on current entries.
 * Each cell is stamped with the generation it was bound for, which lets a mere selection change
 * leave its handlers alone.
 */
#include "views/ListingView.h"

#include "BrowserState.h"
#include "dragdrop/FileDragHost.h"
#include "dragdrop/FileDropModifier.h"
#include "events/KeyEvent.h"
#include "rules/ArrowKeyNav.h"
#include "rules/ListingRules.h"
#include "views/ItemCell.h"
#include "views/ListingFeed.h"

#include <QMenu>
#include <QShowEvent>

// Without a feed the watcher must be given, since it is dereferenced to make the view's own feed;
// that one has no Recents store and filters by the search text.
ListingView::ListingView(BrowserState &state, ListingFeed *feed, DirectoryWatcher *watcher,
                         QWidget *parent)
    : VirtualItemView(parent)
    , m_state(&state)
    , m_feed(feed ? feed
                  : new ListingFeed(state, *watcher, nullptr, ListingFeed::SearchText::filters,
                                    this))
    , m_lastSelection(state.selection())
    , m_evaluation(this, [this] { evaluate(); })
{
    m_dropTarget = new FileDropModifier(this, state.currentURL(), &m_columnTargeted);
    connect(m_feed, &ListingFeed::changed, this, [this] { m_evaluation.invalidate(); });
    connect(&state, &BrowserState::selectedURLsChanged, this,
            [this] { m_evaluation.invalidate(); });
    connect(&state, &BrowserState::selectionChanged, this, &ListingView::selectionChanged);
}

ListingView::~ListingView() = default;

ItemCell *ListingView::itemCell(int index) const
{
    return static_cast<ItemCell *>(cellFor(index));
}

void ListingView::evaluate()
{
    if (!m_state || !m_feed)
        return;
    const QList<FileEntry> &entries = m_feed->entries();
    const quint64 generation = m_feed->generation();
    // The same generation means the same entries: the copy is kept, and cells stamped with it
    // count as unchanged in bindCell().
    const bool newListing = generation != m_generation;
    if (newListing) {
        FolderListing::release(m_entries);
        m_entries = entries;
        m_generation = generation;
    }
    // Rebinding is asked for even without a new listing, as the selection may be what changed. The
    // scroll below also needs the item count and scroll range set here.
    setItems(int(m_entries.size()), geometryForWidth(width()), true);
    // Another folder starts at its top; the same folder listed again keeps
    // its place.
    const QUrl folder = m_state->currentURL();
    // m_shownFolder starts empty, so the first evaluation counts as another folder. The animation
    // is stopped before the bar is set, or its next frame would pull the listing away from the
    // top.
    if (m_shownFolder != folder) {
        m_shownFolder = folder;
        scrollAnimation().stop();
        verticalScrollBar()->setValue(0);
    }
    m_dropTarget->setDestination(folder);
    if (m_scrollTarget) {
        if (const auto index = shownIndex(*m_scrollTarget))
            scrollToCenter(*index);
        // Cleared whether or not the item was found, so an item that is not listed cannot cause a
        // scroll in some later evaluation.
        m_scrollTarget.reset();
    }
}

void ListingView::selectionChanged(const std::optional<QUrl> &selection)
{
    // Only a change to another item scrolls, and only while on screen.
    if (selection == m_lastSelection)
        return;
    m_lastSelection = selection;
    if (selection && isVisible()) {
        m_scrollTarget = selection;
        m_evaluation.invalidate();
    }
}

// Tries the cheapest lookup first: the last step's position, then the cells in view, then the
// whole listing from its start. The range in view may index m_entries directly because evaluate()
// has just passed the entries' count to setItems().
std::optional<int> ListingView::shownIndex(const QUrl &url) const
{
    if (m_stepHint && *m_stepHint < m_entries.size() && m_entries.at(*m_stepHint).url == url)
        return int(*m_stepHint);
    // The item is usually in view (it was clicked or stepped to), so the
    // cells in view are looked at before the whole listing.
    if (const auto range = visibleRange()) {
        for (int index = range->first; index <= range->second; ++index) {
            if (m_entries.at(index).url == url)
                return index;
        }
    }
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        if (m_entries.at(index).url == url)
            return int(index);
    }
    return std::nullopt;
}

QList<QUrl> ListingView::shownOrder() const
{
    QList<QUrl> urls;
    urls.reserve(m_entries.size());
    for (const FileEntry &entry : m_entries)
        urls.append(entry.url);
    return urls;
}

QWidget *ListingView::makeCell()
{
    return new ItemCell(makeContent(), &m_columnTargeted);
}

void ListingView::bindCell(QWidget *view, int index)
{
    auto *cell = static_cast<ItemCell *>(view);
    const FileEntry &entry = m_entries.at(index);
    const bool selected = m_state->selectedURLs().contains(entry.url);
    const bool contentChanged = !cell->shows(m_generation, entry.url);
    if (contentChanged) {
        // The handlers can run after the entries were replaced or the view is gone, so they hold
        // the URL by value and the view and state as weak pointers. Without the state a click or
        // an opening does nothing, and a drag carries just this item.
        const QPointer<ListingView> self(this);
        const QPointer<BrowserState> state(m_state);
        const QUrl url = entry.url;
        FileDragHost host(
                url, DragHostView::ClickAction([self, state, url](quint64 flags) {
                    if (self && state)
                        ListingRules::click(*state, url, flags, [self] {
                            return self ? self->shownOrder() : QList<QUrl>();
                        });
                }),
                [state, url] {
                    if (state)
                        ListingRules::openOrNavigate(url, *state);
                },
                [state, url] {
                    return state ? ListingRules::dragList(*state, url) : QList<QUrl>{ url };
                },
                [state, url] {
                    return state ? ListingRules::itemMenuExtras(*state, url) : QList<QAction *>();
                });
        cell->bind(host, entry.isDirectory, [state, url] {
            if (state)
                state->navigate(url);
        });
        // With this stamp shows() recognises the item, so later rebinds go straight to
        // bindContent() until the generation moves or unbindCell() sets the stamp to 0.
        cell->setListing(m_generation);
    }
    bindContent(cell, entry, selected, contentChanged);
}

void ListingView::unbindCell(QWidget *cell)
{
    // Whatever the cell was waiting for is withdrawn; shown again, it binds
    // afresh even for the same item.
    static_cast<ItemCell *>(cell)->setListing(0);
}

void ListingView::emptyAreaClicked()
{
    if (m_state)
        ListingRules::clearSelections(*m_state);
}

void ListingView::emptyAreaMenuRequested(QPoint globalPos)
{
    const QPointer<BrowserState> state(m_state);
    std::unique_ptr<QMenu> menu
            = ListingRules::emptyAreaMenu([state] { return state ? state->currentURL() : QUrl(); });
    // popup() returns while the menu is still open, so a unique_ptr would destroy it at the end of
    // this method. Ownership passes to the menu itself, which is deleted when it closes.
    QMenu *shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(globalPos);
}

void ListingView::showEvent(QShowEvent *event)
{
    VirtualItemView::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. hideEvent() keeps the key monitor through the matching hide, so there is nothing
    // to set up again.
    if (event->spontaneous())
        return;
    // The selection found on showing counts as already seen; only a change from it scrolls.
    m_lastSelection = m_state ? m_state->selection() : std::nullopt;
    m_evaluation.flush();
    const QPointer<ListingView> self(this);
    m_keyMonitor.install(
            this, [self](const platform::KeyEvent &key) { return self && self->handleKey(key); });
}

void ListingView::hideEvent(QHideEvent *event)
{
    VirtualItemView::hideEvent(event);
    if (!event->spontaneous())
        m_keyMonitor.remove();
}

bool ListingView::handleKey(const platform::KeyEvent &event)
{
    if (!m_state)
        return false;
    // The keys act on the listing as it is now, not as the last turn left it.
    m_evaluation.flush();
    return ListingRules::handleKey(
            event, *m_state, [this](const platform::KeyEvent &key) { return handleTableKey(key); });
}

// Needs a live m_state and current entries; handleKey() sees to both before it passes a key to
// handleTableKey().
bool ListingView::stepSelection(int by)
{
    // Where the last step left the selection spares the search through a
    // long listing; it is checked against the entries.
    const auto next = ArrowKeyNav::stepIndex(m_entries, m_state->selection(), by, m_stepHint);
    if (next) {
        // Stored before selecting, so that it is in place when the scroll asked for by the new
        // selection looks up the item in shownIndex().
        m_stepHint = *next;
        m_state->selectSingle(m_entries.at(*next).url);
    }
    return true;
}
