/*
 * Holds the decisions the listings share, as static functions without state of their own: where a
 * key goes, what a click selects, what a drag carries and what opening an item means. A key enters
 * through handleKey(), which asks routeKey() and calls the listing's own table just for keys that
 * pass the gate; such a table can hand Return, Enter and Space on to openOrPreview(). Folders are
 * told from files by the trailing slash of the URL, without a look at the disk.
 */
#include "rules/ListingRules.h"

#include "BrowserState.h"
#include "NewFolderCoordinator.h"
#include "QuickLookCoordinator.h"
#include "core/FileURL.h"
#include "core/Log.h"
#include "desktop/Keyboard.h"
#include "desktop/Workspace.h"
#include "events/KeyEvent.h"
#include "rules/ArrowKeyNav.h"
#include "windows/BrowserWindowTest.h"

#include <QMenu>

ListingRules::KeyRoute ListingRules::routeKey(const platform::KeyEvent &event,
                                              const BrowserState &state)
{
    // Tested before the gate, because the gate stops keys held with Command and Command-R would go
    // on to the window.
    if (ArrowKeyNav::isRevealInFinder(event)) {
        if (state.selection())
            platform::Workspace::activateFileViewerSelecting({ *state.selection() });
        return KeyRoute::consumed;
    }
    return passesKeyGate(event) ? KeyRoute::keyTable : KeyRoute::passed;
}

bool ListingRules::passesKeyGate(const platform::KeyEvent &event)
{
    using namespace platform::ModifierFlag;
    if (!event.window() || !platform::BrowserWindowTest::passes(event.window()))
        return false;
    if (event.isEditingText())
        return false;
    return (event.modifierFlags() & (command | option)) == 0;
}

bool ListingRules::handleKey(const platform::KeyEvent &event, const BrowserState &state,
                             const std::function<bool(const platform::KeyEvent &)> &keyTable)
{
    switch (routeKey(event, state)) {
    case KeyRoute::consumed:
        return true;
    case KeyRoute::passed:
        return false;
    case KeyRoute::keyTable:
        return keyTable(event);
    }
    return false;
}

bool ListingRules::openOrPreview(const platform::KeyEvent &event, BrowserState &state)
{
    switch (event.keyCode()) {
    case platform::KeyCode::returnKey:
    case platform::KeyCode::keypadEnter:
        if (const auto selection = state.selection())
            openOrNavigate(*selection, state);
        return true;
    case platform::KeyCode::space:
        if (const auto selection = state.selection())
            QuickLookCoordinator::shared().toggle(*selection);
        return true;
    default:
        return false;
    }
}

void ListingRules::click(BrowserState &state, const QUrl &url, quint64 modifierFlags,
                         const std::function<QList<QUrl>()> &shownOrder)
{
    using namespace platform::ModifierFlag;
    if (modifierFlags & shift)
        state.extendSelection(url, shownOrder());
    else if (modifierFlags & command)
        state.toggleSelection(url);
    else
        state.selectSingle(url);
}

QList<QUrl> ListingRules::dragList(const BrowserState &state, const QUrl &url)
{
    return dragList(state.selectedURLs(), url);
}

QList<QUrl> ListingRules::dragList(const QSet<QUrl> &highlighted, const QUrl &url)
{
    // With {a, b} highlighted, dragging a gives both, in no defined order because a QSet has none,
    // and dragging c gives c alone. With {a} highlighted, dragging a gives just a.
    if (highlighted.size() >= 2 && highlighted.contains(url))
        return highlighted.values();
    return { url };
}

QList<QAction *> ListingRules::itemMenuExtras(const BrowserState &state, const QUrl &url)
{
    QList<QAction *> items;
    const QSet<QUrl> &selected = state.selectedURLs();
    if (selected.size() >= 2 && selected.contains(url))
        items << NewFolderCoordinator::selectionMenuItem(state.currentURL(), selected.values());
    items << NewFolderCoordinator::menuItem(state.currentURL());
    return items;
}

void ListingRules::openOrNavigate(const QUrl &url, BrowserState &state)
{
    if (hasDirectoryPath(url))
        state.navigate(url);
    else
        openWithDefaultApplication(url);
}

void ListingRules::openWithDefaultApplication(const QUrl &url)
{
    // Nothing is shown when the desktop cannot open an item; the log says why.
    const platform::Status opened = platform::Workspace::open(url);
    if (!opened)
        platform::log(QStringLiteral("[Quaddle] open ") + url.toDisplayString()
                      + QStringLiteral(" failed: ") + opened.error());
}

bool ListingRules::hasDirectoryPath(const QUrl &url)
{
    return url.path().endsWith(QLatin1Char('/'));
}

bool ListingRules::isSameFolder(const QUrl &a, const QUrl &b)
{
    // The slash is added after standardizing, so that /a/b and /a/b/ both end as /a/b/ and compare
    // equal.
    const auto asFolder = [](const QUrl &url) {
        QUrl folder = platform::FileURL::standardized(url);
        // Taken out encoded and parsed back as encoded: a percent sign in a name stays %25, where
        // setting the path in DecodedMode would make it %2525.
        const QString path = folder.path(QUrl::FullyEncoded);
        if (!path.endsWith(QLatin1Char('/')))
            folder.setPath(path + QLatin1Char('/'), QUrl::TolerantMode);
        return folder;
    };
    return asFolder(a) == asFolder(b);
}

QUrl ListingRules::parentFolder(const QUrl &url)
{
    return platform::FileURL::parentFolder(url);
}

void ListingRules::clearSelections(BrowserState &state)
{
    state.setSelection(std::nullopt);
    state.setSelectedURLs({});
}

std::unique_ptr<QMenu> ListingRules::emptyAreaMenu(std::function<QUrl()> folder)
{
    auto menu = std::make_unique<QMenu>();
    // The folder is asked for when the item is chosen, not when the menu is built. With the menu
    // as the context object, the connection ends when the menu is destroyed.
    QObject::connect(
            menu->addAction(QStringLiteral("New Folder")), &QAction::triggered, menu.get(),
            [folder = std::move(folder)] { NewFolderCoordinator::shared().prompt(folder()); });
    return menu;
}
