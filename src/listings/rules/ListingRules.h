#pragma once

#include <QList>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>

class BrowserState;
class QAction;
class QMenu;

namespace platform {
class KeyEvent;
}

/// The rules every listing of the browser shares: the list, the icon grid,
/// the columns and the mini browser each apply them with a key table of
/// their own.
class ListingRules
{
public:
    ListingRules() = delete;

    /// Where a key-down goes before a listing's own key table.
    enum class KeyRoute {
        /// Command-R: the selection was revealed when there is one; the
        /// event is consumed either way.
        consumed,
        /// Stopped by the key gate: the window gets the event unchanged.
        passed,
        /// The listing's key table decides.
        keyTable,
    };

    /// Command-R first, then the key gate: the event has a window, that
    /// window passes the browser-window test, no text view is being edited
    /// there, and neither Command nor Option is held (Shift, Control, Caps
    /// Lock and Function do not stop a key).
    static KeyRoute routeKey(const platform::KeyEvent &event, const BrowserState &state);
    /// The key gate alone.
    static bool passesKeyGate(const platform::KeyEvent &event);
    /// A listing's key monitor: the key goes by routeKey(), and the
    /// listing's key table decides what passes the gate. True when the key
    /// is consumed.
    static bool handleKey(const platform::KeyEvent &event, const BrowserState &state,
                          const std::function<bool(const platform::KeyEvent &)> &keyTable);
    /// The keys every listing's table holds alike: Return and keypad Enter
    /// take the focused item through openOrNavigate(), Space shows it in
    /// Quick Look. True for these keys, with a focused item or without one.
    static bool openOrPreview(const platform::KeyEvent &event, BrowserState &state);

    /// A click on an item: Shift extends the selection over the shown
    /// order (also with Command), otherwise Command toggles the item,
    /// otherwise it becomes the single selection. The shown order is asked
    /// for only when Shift is held.
    static void click(BrowserState &state, const QUrl &url, quint64 modifierFlags,
                      const std::function<QList<QUrl>()> &shownOrder);

    /// What a drag of the item carries: the whole highlighted set when it
    /// holds two or more items and the item among them, otherwise the item
    /// alone.
    static QList<QUrl> dragList(const BrowserState &state, const QUrl &url);
    /// The same over a highlighted set given as it is (a column's).
    static QList<QUrl> dragList(const QSet<QUrl> &highlighted, const QUrl &url);

    /// The extra items of an item's menu: "New Folder with Selection (n
    /// Items)" for the current folder when the item is one of two or more
    /// highlighted items, then "New Folder" for the current folder.
    static QList<QAction *> itemMenuExtras(const BrowserState &state, const QUrl &url);

    /// Double click, Return and Enter: a URL with a directory path is
    /// navigated into; anything else is opened with its default
    /// application. Nothing else is tested.
    static void openOrNavigate(const QUrl &url, BrowserState &state);
    /// Opens the item with its default application, reporting nothing.
    static void openWithDefaultApplication(const QUrl &url);

    /// Whether the URL's path ends with "/": what the listings give folders.
    static bool hasDirectoryPath(const QUrl &url);
    /// Whether two URLs name the same folder: compared as standardized
    /// folder URLs, so that "." and ".." segments and a missing trailing
    /// slash make no difference.
    static bool isSameFolder(const QUrl &a, const QUrl &b);
    /// The folder that holds the item, as a folder URL.
    static QUrl parentFolder(const QUrl &url);

    /// A click on empty listing space: the focused item, then the
    /// highlighted set, are cleared.
    static void clearSelections(BrowserState &state);
    /// The menu of a secondary click on empty listing space: "New Folder",
    /// which asks for a new folder in the folder the function gives when the
    /// item is chosen.
    static std::unique_ptr<QMenu> emptyAreaMenu(std::function<QUrl()> folder);
};
