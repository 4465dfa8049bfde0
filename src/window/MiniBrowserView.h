#pragma once

#include "FileEntry.h"
#include "SidebarItem.h"
#include "rules/ListingKeyMonitor.h"
#include "views/Evaluation.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

class BrowserState;
class DirectoryWatcher;
class FavoritesStore;
class ListingFeed;
class MiniListView;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
class RecentsStore;
class TruncatedLabel;

namespace platform {
class KeyEvent;
}

/// The browser of a narrow window: a header with back and forward, a menu
/// of the current folder's ancestors (Recents shows its name instead) and
/// a menu of the favorites, over one list of the current location's items,
/// each with an info button. There is no search, view mode or inspector:
/// folders are listed whole in the current sort order.
///
/// It owns no model: it keeps the shared watcher on the current folder or
/// the Recents query running, changes the state only through its
/// operations, and while on screen keeps a key monitor: Up and Down step,
/// Return, Enter and Right open, Space previews, Left goes to the folder
/// above, all through the listings' shared rules.
class MiniBrowserView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaximumAncestors = 64;
    static constexpr int kHeaderSpacing = 4;
    static constexpr int kHeaderHorizontalInset = 8;
    static constexpr int kHeaderVerticalInset = 6;
    static constexpr int kNavigationButtonSize = 22;
    static constexpr int kNavigationSymbolSize = 12;
    static constexpr int kLocationSpacing = 4;
    static constexpr int kLocationHorizontalInset = 6;
    static constexpr int kLocationVerticalInset = 3;
    static constexpr int kLocationSymbolSize = 11;
    static constexpr int kLocationTitleSize = 12;
    static constexpr int kLocationChevronSize = 8;
    static constexpr int kFavoritesSymbolSize = 13;

    MiniBrowserView(BrowserState &state, DirectoryWatcher &watcher, FavoritesStore &favorites,
                    RecentsStore &recents, QWidget *parent = nullptr);
    ~MiniBrowserView() override;

    /// The folder, the folder above it, and so on up to the root: at most
    /// the 64 nearest, each as a folder URL.
    static QList<QUrl> ancestorChain(const QUrl &folder);
    /// The last path component, or the path where that is empty or "/".
    static QString displayName(const QUrl &url);
    /// The symbol of the favorite at the URL, "internaldrive" for the root,
    /// "folder" otherwise.
    QString folderSymbol(const QUrl &url) const;

    /// What the list shows, listed afresh when what it depends on changed.
    const QList<FileEntry> &entries();

    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    /// The location control: the ancestors' menu button, or the label of a
    /// location that is no folder; one of them shows.
    QToolButton *locationMenuButton() const { return m_location; }
    QWidget *smartFolderLabel() const { return m_smartFolder; }
    QToolButton *favoritesButton() const { return m_favoritesButton; }
    QMenu *locationMenu() const { return m_locationMenu; }
    QMenu *favoritesMenu() const { return m_favoritesMenu; }
    /// The symbol and the title the location control shows.
    const QString &locationSymbol() const { return m_locationSymbol; }
    QString locationTitle() const;
    MiniListView *list() const { return m_list; }
    bool hasKeyMonitor() const { return m_keyMonitor.isInstalled(); }
    const Evaluation &evaluation() const { return m_evaluation; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeHeader();
    void invalidate();
    void evaluate();
    void updateLocation();
    void updateFavoritesMenu();
    void locationChanged();
    void installKeyMonitor();
    bool handleKey(const platform::KeyEvent &event);
    bool handleTableKey(const platform::KeyEvent &event);

    BrowserState &m_state;
    DirectoryWatcher &m_watcher;
    FavoritesStore &m_favorites;
    RecentsStore &m_recents;
    ListingFeed *m_feed{ nullptr };
    quint64 m_shownGeneration{ 0 };

    QToolButton *m_back{ nullptr };
    QToolButton *m_forward{ nullptr };
    QAction *m_backAction{ nullptr };
    QAction *m_forwardAction{ nullptr };
    QToolButton *m_location{ nullptr };
    QLabel *m_locationIcon{ nullptr };
    TruncatedLabel *m_locationTitle{ nullptr };
    QMenu *m_locationMenu{ nullptr };
    QWidget *m_smartFolder{ nullptr };
    QLabel *m_smartFolderIcon{ nullptr };
    QLabel *m_smartFolderTitle{ nullptr };
    QString m_locationSymbol;
    std::optional<std::pair<QUrl, QList<SidebarItem>>> m_menuInputs;
    QToolButton *m_favoritesButton{ nullptr };
    QMenu *m_favoritesMenu{ nullptr };
    std::optional<QList<SidebarItem>> m_favoritesShown;
    MiniListView *m_list{ nullptr };
    ListingKeyMonitor m_keyMonitor;
    Evaluation m_evaluation{ this, [this] { evaluate(); } };
};
