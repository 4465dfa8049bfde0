/*
 * Builds the column once and then keeps it current through a single pass, evaluate(), which brings
 * the rows, their highlight and the bottom notice in line with the models. Changes in the browser
 * state, the favorites store and the defaults do not touch widgets; they call invalidate(), which
 * goes through m_evaluation, the holder of evaluate(). Volumes take a path of their own:
 * reloadVolumes() stores them in m_volumes when the column is shown or a mount changes, and
 * invalidates only when the list differs. The rows hand clicks back through callbacks that
 * navigate or eject.
 */
#include "Sidebar.h"

#include "BrowserState.h"
#include "FavoritesStore.h"
#include "FullDiskAccessFooter.h"
#include "RealHome.h"
#include "SidebarRow.h"
#include "SidebarTexts.h"
#include "SyncSuggestionBanner.h"
#include "WindowColors.h"
#include "core/FileURL.h"
#include "core/Log.h"
#include "desktop/Alert.h"
#include "desktop/DesktopNames.h"
#include "desktop/ReadAccess.h"
#include "files/Trash.h"
#include "files/Volumes.h"
#include "settings/UserDefaults.h"
#include "windows/Fonts.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using platform::Volume;
using platform::Volumes;

const QString Sidebar::dismissedSyncSuggestionKey = QStringLiteral("dismissedSyncSuggestion");

namespace {

// The label's own inset adds to that of the list around it, so the text starts 8 + 8 = 16 from the
// column's edge.
QLabel *sectionHeader(const QString &title, QWidget *parent)
{
    auto *header = new QLabel(title, parent);
    header->setFont(platform::Fonts::sized(header->font(), Sidebar::kHeaderSize, QFont::DemiBold));
    QPalette palette = header->palette();
    palette.setColor(QPalette::WindowText, WindowColors::secondary(palette));
    header->setPalette(palette);
    header->setContentsMargins(Sidebar::kHorizontalInset, 0, Sidebar::kHorizontalInset, 2);
    return header;
}

QString ejectTitle(const QString &title)
{
    return QStringLiteral("Eject “%1”").arg(title);
}

} // namespace

Sidebar::Sidebar(BrowserState &state, FavoritesStore &favorites, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_favorites(favorites)
    , m_defaults(platform::UserDefaults::standard())
{
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *list = new QWidget(scroll);
    auto *sections = new QVBoxLayout(list);
    sections->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset,
                                 kVerticalInset);
    sections->setSpacing(kSectionSpacing);
    // The loop fills the two section members through their addresses. The header goes in first,
    // and rebuild() appends its rows below it without ever removing it.
    for (auto [title, section] :
         { std::pair{ QStringLiteral("Favorites"), &m_favoritesSection },
           std::pair{ QStringLiteral("Locations"), &m_locationsSection } }) {
        *section = new QVBoxLayout;
        (*section)->setSpacing(kRowSpacing);
        (*section)->addWidget(sectionHeader(title, list));
        sections->addLayout(*section);
    }
    // The stretch takes the spare height, so that short sections stay at the top.
    sections->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    // This layout lies outside the scroll area, so the banner or the footer stays in view while
    // the list scrolls.
    m_bottom = new QVBoxLayout;
    m_bottom->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bottom);

    connect(&m_state, &BrowserState::currentURLChanged, this, &Sidebar::invalidate);
    connect(&m_favorites, &FavoritesStore::itemsChanged, this, &Sidebar::invalidate);
    connect(&m_favorites, &FavoritesStore::syncWithFinderChanged, this, &Sidebar::invalidate);
    connect(&m_favorites, &FavoritesStore::finderAccessDeniedChanged, this, &Sidebar::invalidate);
    // The closed suggestion is read from the defaults in updateBottom(), so a change to it made
    // elsewhere must lead to an evaluation too.
    m_defaultsToken = platform::NotificationCenter::defaultCenter().addObserver(
            platform::UserDefaults::didChangeNotification,
            [this](const platform::Notification &) { invalidate(); }, this);
    // The first pass needs both section layouts in place. m_volumes is still empty here; the
    // volumes join at the first showEvent().
    evaluate();
}

Sidebar::~Sidebar() = default;

SidebarItem Sidebar::locations()
{
    return SidebarItem{ QStringLiteral("/"), platform::DesktopNames::startupDisk(),
                        QStringLiteral("internaldrive"), QUrl::fromLocalFile(QStringLiteral("/")) };
}

// Without a Trash folder there is no item, and evaluate() leaves the row out.
std::optional<SidebarItem> Sidebar::trashItem()
{
    const auto folder = platform::Trash::filesFolder();
    if (!folder)
        return std::nullopt;
    return SidebarItem{ platform::FileURL::path(*folder), QStringLiteral("Trash"),
                        QStringLiteral("trash"), *folder };
}

// Turns a mounted volume into a row's item. The start-up disk is dropped here because locations()
// already supplies its row.
std::optional<SidebarItem> Sidebar::volumeItem(const Volume &volume)
{
    if (volume.isBrowsable != true)
        return std::nullopt;
    if (platform::FileURL::path(volume.url) == QLatin1String("/"))
        return std::nullopt;
    QString title = volume.name.value_or(QString());
    // Covers a missing name and an empty one alike: a volume without a label at /media/Data is
    // called "Data".
    if (title.isEmpty())
        title = platform::FileURL::lastPathComponent(volume.url);
    QString symbol;
    // The order decides where several flags hold: a volume that is not local gets the connected
    // drive even if it is removable, and a removable one gets the external drive even if it is
    // internal. The plain internal drive is left for local, fixed volumes whose isInternal is
    // anything but false.
    if (volume.isLocal == false)
        symbol = QStringLiteral("externaldrive.connected.to.line.below");
    else if (volume.isRemovable == true)
        symbol = QStringLiteral("externaldrive");
    else if (volume.isInternal != false)
        symbol = QStringLiteral("internaldrive");
    else
        symbol = QStringLiteral("externaldrive");
    return SidebarItem{ platform::FileURL::path(volume.url), title, symbol, volume.url };
}

bool Sidebar::isOnVolume(const QUrl &location, const QUrl &volume)
{
    if (!location.isLocalFile() || !volume.isLocalFile())
        return false;
    // Both without their trailing slash, so that the volume's top folder
    // counts however it is written, and /media/Data never takes in
    // /media/Data2.
    const QString current = platform::FileURL::path(location);
    const QString point = platform::FileURL::path(volume);
    if (current == point)
        return true;
    // "/" already ends in the slash; adding another would ask for paths that begin with "//".
    return current.startsWith(point == QLatin1String("/") ? point : point + QLatin1Char('/'));
}

void Sidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The mount token doubles as the sign that both observers are in place, so a second show event
    // without a hide between them does not register them twice.
    if (!m_mountToken.isActive()) {
        // A failure to watch is logged and no more: the list is still read below, at each show.
        if (const auto started = Volumes::startMonitoring(); !started)
            platform::log(QStringLiteral("[Quaddle] cannot watch the mounted volumes: ")
                          + started.error());
        auto &center = platform::NotificationCenter::workspaceCenter();
        auto reload = [this](const platform::Notification &) { reloadVolumes(); };
        m_mountToken = center.addObserver(Volumes::didMountNotification, reload, this);
        m_unmountToken = center.addObserver(Volumes::didUnmountNotification, reload, this);
    }
    // Mounts go unobserved while the column is hidden, so the list has to be read anew. It comes
    // before the flush, so that a changed list is already marked when flush() is called.
    reloadVolumes();
    m_evaluation.flush();
}

// Both tokens go together, because showEvent() looks at the first alone to decide on registering
// the two.
void Sidebar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_mountToken.reset();
    m_unmountToken.reset();
}

void Sidebar::reloadVolumes()
{
    QList<SidebarItem> volumes;
    // A list that cannot be read counts as an empty one.
    if (const auto mounted = Volumes::mountedVolumes()) {
        for (const Volume &volume : *mounted) {
            if (auto item = volumeItem(volume))
                volumes.append(std::move(*item));
        }
    }
    // The comparison includes the order of the volumes. An equal list ends here, without an
    // evaluation.
    if (volumes == m_volumes)
        return;
    m_volumes = std::move(volumes);
    invalidate();
}

void Sidebar::invalidate()
{
    m_evaluation.invalidate();
}

// Rows are brought up to date before the highlight is set, since a rebuild may just have made new
// ones. The highlight is set on kept rows too, because navigation changes it while the lists stay
// the same.
void Sidebar::evaluate()
{
    rebuild(m_favoritesSection, m_favoriteRows, m_favorites.items(), true);
    // The local list hides the function of the same name, hence the qualified call.
    QList<SidebarItem> locations{ Sidebar::locations() };
    locations.append(m_volumes);
    if (auto trash = trashItem())
        locations.append(std::move(*trash));
    rebuild(m_locationsSection, m_locationRows, locations, false);
    for (const auto *rows : { &m_favoriteRows, &m_locationRows }) {
        for (SidebarRow *row : *rows)
            row->setCurrent(m_state.currentURL() == row->item().url);
    }
    updateBottom();
}

// Makes a section's rows match the items. The rows carry their items, so they serve as the record
// of what is shown. The flag decides which menu a row gets and rules out eject buttons for
// favorites.
void Sidebar::rebuild(QVBoxLayout *section, QList<SidebarRow *> &rows,
                      const QList<SidebarItem> &items, bool favorites)
{
    QList<SidebarItem> shown;
    for (const SidebarRow *row : rows)
        shown.append(row->item());
    if (shown == items)
        return;
    // Rows are made again only when the list changed, so that a drag
    // resting on a row keeps its spring loading through other changes.
    for (SidebarRow *row : rows)
        delete row;
    rows.clear();
    for (const SidebarItem &item : items) {
        // The callbacks outlive this call and the list passed in, so they hold copies of the URL
        // and the item.
        const QUrl url = item.url;
        auto open = [this, url] { m_state.navigate(url); };
        // The start-up disk and the Trash are not in m_volumes, so they get neither an eject
        // button nor a menu.
        const bool isVolume = !favorites && m_volumes.contains(item);
        std::function<void()> onEject;
        if (isVolume)
            onEject = [this, url] { eject(url); };
        auto *row = new SidebarRow(item, open, onEject, section->parentWidget());
        if (favorites) {
            // The function runs when the menu is asked for, so it sees the sync setting of that
            // moment. While the favorites are mirrored it returns no actions, and the row then
            // opens no menu.
            row->setMenuItems([this, item](QObject *parent) {
                QList<QAction *> actions;
                if (m_favorites.syncWithFinder())
                    return actions;
                auto *remove = new QAction(QStringLiteral("Remove from Favorites"), parent);
                connect(remove, &QAction::triggered, this,
                        [this, item] { m_favorites.remove(item); });
                actions.append(remove);
                return actions;
            });
        } else if (isVolume) {
            row->setMenuItems([this, item](QObject *parent) {
                auto *eject = new QAction(ejectTitle(item.title), parent);
                const QUrl url = item.url;
                // The local action hides the method of the same name, hence this->.
                connect(eject, &QAction::triggered, this, [this, url] { this->eject(url); });
                return QList<QAction *>{ eject };
            });
        }
        section->addWidget(row);
        rows.append(row);
    }
}

bool Sidebar::dismissedSyncSuggestion() const
{
    return m_defaults.boolForKey(dismissedSyncSuggestionKey);
}

// The banner needs sync to be off and the footer needs it on, so at most one of them is wanted;
// with sync off and the suggestion closed there is neither. A notice still wanted is kept as it
// is. The members are QPointers and turn null on deletion, which the tests further down rely on.
void Sidebar::updateBottom()
{
    const bool sync = m_favorites.syncWithFinder();
    const bool banner = !sync && !dismissedSyncSuggestion();
    const bool footer = sync && m_favorites.finderAccessDenied();
    if (!banner && m_banner)
        delete m_banner;
    if (!footer && m_footer)
        delete m_footer;
    if (banner && !m_banner) {
        m_banner = new SyncSuggestionBanner([this] { dismissSyncSuggestion(); },
                                            [this] { enableSync(); }, this);
        m_bottom->addWidget(m_banner);
    }
    if (footer && !m_footer) {
        m_footer = new FullDiskAccessFooter([this] { openFullDiskAccessSettings(m_favorites); },
                                            [this] {
                                                // Turning sync off and clearing the refusal undoes
                                                // both conditions for the footer.
                                                m_favorites.setSyncWithFinder(false);
                                                m_favorites.setFinderAccessDenied(false);
                                            },
                                            this);
        m_bottom->addWidget(m_footer);
    }
}

void Sidebar::dismissSyncSuggestion()
{
    if (const auto written = m_defaults.setBool(dismissedSyncSuggestionKey, true); !written)
        platform::log(QStringLiteral("[Quaddle] the closed sync suggestion was not saved: ")
                      + written.error());
    // No member remembers the closing; updateBottom() reads it back from the defaults.
    invalidate();
}

void Sidebar::enableSync()
{
    m_favorites.setSyncWithFinder(true);
    // The refusal is looked at after the switch, so one that the store notes while switching on
    // brings up the alert.
    if (m_favorites.finderAccessDenied())
        promptForFullDiskAccess();
}

void Sidebar::promptForFullDiskAccess()
{
    platform::Alert alert;
    alert.style = platform::Alert::Style::Warning;
    alert.message = SidebarTexts::accessAlertTitle();
    alert.informativeText = SidebarTexts::accessAlertText(favoritesFile(m_favorites));
    alert.buttons = { SidebarTexts::showBlockingItem(), QStringLiteral("Later") };
    // 0 stands for the first button; "Later" leaves everything as it is.
    if (alert.run() == 0)
        openFullDiskAccessSettings(m_favorites);
}

// Two passes in order of the sources: an existing file wins over the GTK one, even if the GTK one
// is listed first but missing. The result is empty when neither pass finds a source, and callers
// have to allow for that.
QString Sidebar::favoritesFile(const FavoritesStore &favorites)
{
    // The file in use is the first of the sources that is there; with none
    // there, the file manager's own (GTK's bookmarks).
    const auto &sources = favorites.finderSources();
    for (const auto &source : sources) {
        if (QFileInfo::exists(source.path))
            return source.path;
    }
    for (const auto &source : sources) {
        if (source.format == FinderFavoritesReader::Source::Format::GtkBookmarks)
            return source.path;
    }
    return {};
}

void Sidebar::openFullDiskAccessSettings(const FavoritesStore &favorites)
{
    const QString file = favoritesFile(favorites);
    if (!file.isEmpty())
        platform::ReadAccess::showBlockingItem(file);
}

void Sidebar::openFullDiskAccessSettings()
{
    openFullDiskAccessSettings(FavoritesStore::shared());
}

void Sidebar::eject(const QUrl &volume)
{
    if (isOnVolume(m_state.currentURL(), volume))
        m_state.navigate(RealHome::url());
    const QString name = platform::FileURL::lastPathComponent(volume);
    // The callback captures the name and not the column, so it can report a failure even if the
    // column is gone by then.
    Volumes::unmountAndEject(volume, [name](platform::Status status) {
        if (status)
            return;
        platform::Alert alert;
        alert.style = platform::Alert::Style::Warning;
        alert.message = QStringLiteral("Couldn't eject “%1”").arg(name);
        alert.informativeText = status.error();
        alert.buttons = { QStringLiteral("OK") };
        alert.run();
    });
}
