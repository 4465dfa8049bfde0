#pragma once

#include "core/NotificationCenter.h"
#include "views/Evaluation.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class AppSettings;
class BrowserState;
class BrowserToolbar;
class DirectoryWatcher;
class FavoritesStore;
class GoToFolderBar;
class GoToFolderButton;
class InspectorPane;
class ListingFeed;
class LocationHeader;
class NewFolderCoordinator;
class NewFolderPrompt;
class PathBar;
class QAction;
class QHBoxLayout;
class QLabel;
class RecentsStore;
class Sidebar;

namespace platform {
class UserDefaults;
}

/// The full browser: the sidebar on the left; the toolbar over the current
/// location's listing in the current view mode (Recents always as a list)
/// and, while it is wanted, the inspector; along the bottom the path of
/// the focused item or the current folder, the go-to button and the item
/// count. The go-to bar slides in over the top, the new-folder prompt lies
/// over everything, and Command-Shift-N asks for a new folder here.
///
/// It owns no model: it keeps the shared watcher on the current folder (or
/// the Recents query running on Recents), and lists the location once per
/// change of what the listing depends on, for the content and the count
/// alike. Whether the inspector shows is kept in the user defaults under
/// "showInspector" and holds across launches.
class FileBrowserView : public QWidget
{
    Q_OBJECT

public:
    static const QString showInspectorKey; // "showInspector"
    static constexpr int kToolbarControlHeight = 24;
    static constexpr int kRuleWidth = 1;
    static constexpr int kStripHeight = 30;
    static constexpr int kStripHorizontalInset = 12;
    static constexpr int kStripVerticalInset = 4;
    static constexpr int kStripSpacing = 8;
    static constexpr int kStripLeadingHeight = 22;
    static constexpr int kCountSize = 10;

    /// What the content shows.
    enum class Content { list, icons, columns };

    /// Over the shared Recents, favorites and new-folder stores.
    FileBrowserView(BrowserState &state, DirectoryWatcher &watcher, AppSettings &settings,
                    QWidget *parent = nullptr);
    FileBrowserView(BrowserState &state, DirectoryWatcher &watcher, AppSettings &settings,
                    RecentsStore &recents, FavoritesStore &favorites, QWidget *parent = nullptr);
    ~FileBrowserView() override;

    /// "1 item", or the number and " items".
    static QString itemCountText(qsizetype count);

    bool showInspector() const;
    /// Writes the setting through to the user defaults.
    void setShowInspector(bool shown);

    Content contentKind() const { return m_contentKind; }
    /// The listing shown: a FileListView, an IconGridView or a ColumnsView.
    QWidget *content() const { return m_content; }
    ListingFeed &feed() const { return *m_feed; }
    Sidebar *sidebar() const { return m_sidebar; }
    BrowserToolbar *toolbar() const { return m_toolbar; }
    InspectorPane *inspector() const { return m_inspector; }
    PathBar *pathBar() const { return m_pathBar; }
    LocationHeader *locationHeader() const { return m_header; }
    GoToFolderButton *goToButton() const { return m_goToButton; }
    GoToFolderBar *goToBar() const { return m_goToBar; }
    NewFolderPrompt *newFolderPrompt() const { return m_prompt; }
    QLabel *itemCountLabel() const { return m_count; }
    /// The hidden "New Folder" command behind Command-Shift-N.
    QAction *newFolderCommand() const { return m_newFolder; }
    const Evaluation &evaluation() const { return m_evaluation; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeStrip();
    void invalidate();
    void evaluate();
    void updateContent();
    qsizetype itemCount();
    void updateStrip();
    void updateInspector();
    void locationChanged();
    void pathClicked(const QUrl &url);
    void openGoToBar();

    BrowserState &m_state;
    DirectoryWatcher &m_watcher;
    AppSettings &m_settings;
    RecentsStore &m_recents;
    FavoritesStore &m_favorites;
    NewFolderCoordinator &m_coordinator;
    platform::UserDefaults &m_defaults;

    ListingFeed *m_feed{ nullptr };
    Sidebar *m_sidebar{ nullptr };
    BrowserToolbar *m_toolbar{ nullptr };
    QHBoxLayout *m_contentRow{ nullptr };
    QPointer<QWidget> m_content;
    Content m_contentKind{ Content::list };
    QWidget *m_inspectorDivider{ nullptr };
    InspectorPane *m_inspector{ nullptr };
    PathBar *m_pathBar{ nullptr };
    LocationHeader *m_header{ nullptr };
    GoToFolderButton *m_goToButton{ nullptr };
    QLabel *m_count{ nullptr };
    GoToFolderBar *m_goToBar{ nullptr };
    NewFolderPrompt *m_prompt{ nullptr };
    QAction *m_newFolder{ nullptr };
    bool m_countingItems{ false };
    platform::ObserverToken m_defaultsToken;
    Evaluation m_evaluation{ this, [this] { evaluate(); } };
};
