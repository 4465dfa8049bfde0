#pragma once

#include "FullDiskAccessFooter.h"
#include "SidebarItem.h"
#include "SyncSuggestionBanner.h"
#include "core/NotificationCenter.h"
#include "views/Evaluation.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class BrowserState;
class FavoritesStore;
class QVBoxLayout;
class SidebarRow;

namespace platform {
class UserDefaults;
struct Volume;
} // namespace platform

/// The full browser's left column: "Favorites" (the favorites store's
/// list) and "Locations" (the start-up disk, the mounted volumes with their
/// eject buttons, the Trash), and below them either the suggestion to
/// mirror the file manager's favorites or, while they are mirrored but
/// cannot be read, the note about the missing permission. It owns no model;
/// its own state is the list of volumes, read when it comes on screen and
/// whenever a volume is mounted or unmounted, never on other evaluations.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 200;
    static constexpr int kSectionSpacing = 14;
    static constexpr int kRowSpacing = 1;
    static constexpr int kHorizontalInset = 8;
    static constexpr int kVerticalInset = 10;
    static constexpr int kHeaderSize = 11;
    static const QString dismissedSyncSuggestionKey; // "dismissedSyncSuggestion"

    Sidebar(BrowserState &state, FavoritesStore &favorites, QWidget *parent = nullptr);
    ~Sidebar() override;

    /// The start-up disk's row: "/", under the root file system's label.
    static SidebarItem locations();
    /// The Trash's row, when there is a Trash folder. Both are made when
    /// asked, so that they follow the home folder they are asked in.
    static std::optional<SidebarItem> trashItem();
    /// What stands here for the settings pane that grants access to files:
    /// the file manager, showing the item whose permissions keep the
    /// favorites file from being read.
    static void openFullDiskAccessSettings(const FavoritesStore &favorites);
    /// The same for the shared favorites (the preferences window's).
    static void openFullDiskAccessSettings();
    /// The file manager's favorites file that the store reads, or would.
    static QString favoritesFile(const FavoritesStore &favorites);

    /// A volume's row, by the rules for its name and symbol; none for a
    /// volume that is not shown (not browsable, or the start-up disk).
    static std::optional<SidebarItem> volumeItem(const platform::Volume &volume);
    /// Whether a location lies on the volume mounted at the URL: at its
    /// mount point or below it.
    static bool isOnVolume(const QUrl &location, const QUrl &volume);

    const QList<SidebarItem> &volumes() const { return m_volumes; }
    const QList<SidebarRow *> &favoriteRows() const { return m_favoriteRows; }
    const QList<SidebarRow *> &locationRows() const { return m_locationRows; }
    /// The banner and the footer, while shown.
    SyncSuggestionBanner *syncBanner() const { return m_banner; }
    FullDiskAccessFooter *accessFooter() const { return m_footer; }
    const Evaluation &evaluation() const { return m_evaluation; }

    /// Goes home first when the browser is on the volume, then unmounts and
    /// ejects it; a failure is shown in an alert.
    void eject(const QUrl &volume);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void invalidate();
    void evaluate();
    void reloadVolumes();
    void rebuild(QVBoxLayout *section, QList<SidebarRow *> &rows, const QList<SidebarItem> &items,
                 bool favorites);
    void updateBottom();
    bool dismissedSyncSuggestion() const;
    void dismissSyncSuggestion();
    void enableSync();
    void promptForFullDiskAccess();

    BrowserState &m_state;
    FavoritesStore &m_favorites;
    platform::UserDefaults &m_defaults;
    QList<SidebarItem> m_volumes;
    QList<SidebarRow *> m_favoriteRows;
    QList<SidebarRow *> m_locationRows;
    QVBoxLayout *m_favoritesSection{ nullptr };
    QVBoxLayout *m_locationsSection{ nullptr };
    QVBoxLayout *m_bottom{ nullptr };
    QPointer<SyncSuggestionBanner> m_banner;
    QPointer<FullDiskAccessFooter> m_footer;
    platform::ObserverToken m_mountToken;
    platform::ObserverToken m_unmountToken;
    platform::ObserverToken m_defaultsToken;
    Evaluation m_evaluation{ this, [this] { evaluate(); } };
};
