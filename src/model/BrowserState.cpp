/*
 * Keeps the browser's location, history, view options and selection, and announces changes through
 * signals. Moves through history update the two stacks first, then the current URL, then clear the
 * selection. The selection methods write the focused item and the highlighted set through separate
 * setters, so one action emits two signals. There is no locking: the setters and actions assert
 * that they run on the main thread.
 */
#include "BrowserState.h"

#include "RealHome.h"
#include "core/MainThread.h"
#include "core/SharedInstance.h"

BrowserState::BrowserState(const QUrl &start, QObject *parent)
    : QObject(parent)
    , m_currentURL(start)
{}

BrowserState &BrowserState::shared()
{
    return platform::SharedInstance<BrowserState>::get(
            [] { return new BrowserState(RealHome::url()); });
}

void BrowserState::setCurrentURL(const QUrl &url)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_currentURL = url;
    Q_EMIT currentURLChanged(m_currentURL);
}

void BrowserState::setViewMode(ViewMode mode)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_viewMode = mode;
    Q_EMIT viewModeChanged(m_viewMode);
}

void BrowserState::setSearchText(const QString &text)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_searchText = text;
    Q_EMIT searchTextChanged(m_searchText);
}

void BrowserState::setSortKey(SortKey key)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_sortKey = key;
    Q_EMIT sortKeyChanged(m_sortKey);
}

void BrowserState::setSortAscending(bool ascending)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_sortAscending = ascending;
    Q_EMIT sortAscendingChanged(m_sortAscending);
}

void BrowserState::setSelection(const std::optional<QUrl> &url)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_selection = url;
    Q_EMIT selectionChanged(m_selection);
}

void BrowserState::setSelectedURLs(const QSet<QUrl> &urls)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_selectedURLs = urls;
    Q_EMIT selectedURLsChanged(m_selectedURLs);
}

void BrowserState::clearSelections()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    // Slots of selectionChanged run before the next line and still see the old highlighted set.
    setSelection(std::nullopt);
    setSelectedURLs({});
}

void BrowserState::navigate(const QUrl &url)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    // Staying in place keeps the forward history and the selection. URLs are compared exactly, so
    // a trailing slash makes a different location.
    if (url == m_currentURL)
        return;
    // The stacks change before the URL is announced, so slots can read the finished history.
    m_backStack.append(m_currentURL);
    m_forwardStack.clear();
    setCurrentURL(url);
    clearSelections();
}

void BrowserState::goBack()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    step(m_backStack, m_forwardStack);
}

void BrowserState::goForward()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    step(m_forwardStack, m_backStack);
}

void BrowserState::step(QList<QUrl> &from, QList<QUrl> &to)
{
    if (from.isEmpty())
        return;
    // With B on top of the back stack and C current, going back makes B current and puts C on the
    // forward stack.
    const QUrl destination = from.takeLast();
    to.append(m_currentURL);
    setCurrentURL(destination);
    clearSelections();
}

void BrowserState::selectSingle(const QUrl &url)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    setSelection(url);
    setSelectedURLs({ url });
}

void BrowserState::toggleSelection(const QUrl &url)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    auto urls = m_selectedURLs;
    if (urls.contains(url)) {
        urls.remove(url);
        setSelectedURLs(urls);
        // Removing the focused item passes the focus to another highlighted one, an arbitrary one
        // because a QSet has no order, or to none when the set is empty.
        if (m_selection == url)
            setSelection(urls.isEmpty() ? std::nullopt : std::optional<QUrl>(*urls.begin()));
        return;
    }
    urls.insert(url);
    setSelectedURLs(urls);
    setSelection(url);
}

void BrowserState::extendSelection(const QUrl &url, const QList<QUrl> &order)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    if (!m_selection) {
        selectSingle(url);
        return;
    }
    const auto anchor = order.indexOf(*m_selection);
    const auto target = order.indexOf(url);
    // indexOf() gives -1 for an item that is not in the shown order; without both ends there is no
    // range.
    if (anchor < 0 || target < 0) {
        selectSingle(url);
        return;
    }
    const auto first = std::min(anchor, target);
    const auto last = std::max(anchor, target);
    // The range replaces the old set. Anchor 4 and target 1 select items 1 to 4; the + 1 is there
    // because the end iterator is exclusive.
    setSelectedURLs(QSet<QUrl>(order.begin() + first, order.begin() + last + 1));
    // The anchor moves along: extending next to item 3 selects 1 to 3, not 3 to 4.
    setSelection(url);
}
