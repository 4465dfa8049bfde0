/*
 * Ties the browser state, the listing feed and the favorites to a header and a list. Changes from
 * these sources end in invalidate(), and evaluate() then reads the current values and hands them
 * to the widgets, so no signal has to carry data. A change of location also redirects the watcher
 * or the Recents query first. Showing the view applies the location, installs the key monitor and
 * flushes the evaluation; hiding it removes the monitor. Keys pass through the shared listing
 * rules, which call back for those the list handles itself.
 */
#include "MiniBrowserView.h"

#include "BrowserState.h"
#include "DirectoryWatcher.h"
#include "FavoritesStore.h"
#include "LocationSwitch.h"
#include "MiniListView.h"
#include "RecentsStore.h"
#include "SmartFolders.h"
#include "SymbolImage.h"
#include "TruncatedLabel.h"
#include "WindowColors.h"
#include "core/FileURL.h"
#include "events/KeyEvent.h"
#include "rules/ArrowKeyNav.h"
#include "rules/ListingRules.h"
#include "views/ListingFeed.h"
#include "windows/Fonts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FileURL;

namespace {

QLabel *symbolLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Such a label can lie on top of a button; letting the mouse through means that a click on the
    // symbol still reaches the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The colour and the device pixel ratio are fixed in the pixmap, so a change of either needs
// another call.
void setSymbol(QLabel *label, const QString &symbol, int points, const QColor &color)
{
    label->setPixmap(SymbolImage::pixmap(symbol, points, color, label->devicePixelRatioF()));
}

} // namespace

// The state and the stores are kept as references and must outlive the view.
MiniBrowserView::MiniBrowserView(BrowserState &state, DirectoryWatcher &watcher,
                                 FavoritesStore &favorites, RecentsStore &recents, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_watcher(watcher)
    , m_favorites(favorites)
    , m_recents(recents)
{
    // The mini list is never narrowed by the full browser's search text.
    m_feed = new ListingFeed(state, watcher, &recents, ListingFeed::SearchText::ignored, this);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(makeHeader());
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    // HexArgb writes the alpha into the colour name; the plain form would drop any transparency
    // the separator colour has.
    divider->setStyleSheet(QStringLiteral("QFrame { border: none; background: %1; }")
                                   .arg(WindowColors::separator(palette()).name(QColor::HexArgb)));
    body->addWidget(divider);
    m_list = new MiniListView(state, this);
    body->addWidget(m_list, 1);

    connect(m_feed, &ListingFeed::changed, this, &MiniBrowserView::invalidate);
    // A new location needs more than a new evaluation, so it has a slot of its own; the other
    // sources go straight to invalidate().
    connect(&state, &BrowserState::currentURLChanged, this, &MiniBrowserView::locationChanged);
    connect(&state, &BrowserState::selectedURLsChanged, this, &MiniBrowserView::invalidate);
    connect(&favorites, &FavoritesStore::itemsChanged, this, &MiniBrowserView::invalidate);
}

MiniBrowserView::~MiniBrowserView() = default;

QWidget *MiniBrowserView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(kHeaderHorizontalInset, kHeaderVerticalInset, kHeaderHorizontalInset,
                            kHeaderVerticalInset);
    row->setSpacing(kHeaderSpacing);

    const QColor text = WindowColors::primary(palette());
    // Makes a button together with its action. The action carries the shortcut and the enabled
    // state, and the button follows it as its default action, so evaluate() has only the action to
    // switch.
    const auto navigationButton = [&](const QString &symbol, const QString &title,
                                      Qt::Key key) -> std::pair<QToolButton *, QAction *> {
        auto *action = new QAction(SymbolImage::icon(symbol, text), title, this);
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setShortcutContext(Qt::WindowShortcut);
        auto *button = new QToolButton(header);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize(QSize(kNavigationSymbolSize, kNavigationSymbolSize));
        button->setFixedSize(kNavigationButtonSize, kNavigationButtonSize);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
        row->addWidget(button);
        return { button, action };
    };
    std::tie(m_back, m_backAction) = navigationButton(QStringLiteral("chevron.left"),
                                                      QStringLiteral("Back"), Qt::Key_BracketLeft);
    std::tie(m_forward, m_forwardAction) = navigationButton(
            QStringLiteral("chevron.right"), QStringLiteral("Forward"), Qt::Key_BracketRight);
    connect(m_backAction, &QAction::triggered, this, [this] { m_state.goBack(); });
    connect(m_forwardAction, &QAction::triggered, this, [this] { m_state.goForward(); });

    // The ancestors' menu, its label the folder's symbol, name and a chevron.
    m_location = new QToolButton(header);
    m_location->setPopupMode(QToolButton::InstantPopup);
    m_location->setAutoRaise(true);
    // The default menu arrow is suppressed because the button draws its own chevron as a child
    // label.
    m_location->setStyleSheet(QStringLiteral(
            "QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    m_location->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *label = new QHBoxLayout(m_location);
    label->setContentsMargins(kLocationHorizontalInset, kLocationVerticalInset,
                              kLocationHorizontalInset, kLocationVerticalInset);
    label->setSpacing(kLocationSpacing);
    m_locationIcon = symbolLabel(m_location);
    m_locationTitle = new TruncatedLabel(1, m_location);
    m_locationTitle->setFont(platform::Fonts::sized(font(), kLocationTitleSize, QFont::Medium));
    // As with the symbols, a press on the name has to reach the button to open its menu.
    m_locationTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chevron = symbolLabel(m_location);
    setSymbol(chevron, QStringLiteral("chevron.down"), kLocationChevronSize,
              WindowColors::secondary(palette()));
    // The label lies at the leading edge, the chevron right after the name.
    label->addWidget(m_locationIcon);
    label->addWidget(m_locationTitle);
    label->addWidget(chevron);
    label->addStretch(1);
    // A tool button measures itself by its own icon and text, which are empty here, and not by the
    // layout placed inside it. Without this minimum the labels could be cut off.
    m_location->setMinimumHeight(label->sizeHint().height());
    m_locationMenu = new QMenu(m_location);
    m_location->setMenu(m_locationMenu);
    // This button and the smart folder widget below have the same stretch, and updateLocation()
    // shows one of them at a time. Swapping them leaves the favorites button at the trailing edge.
    row->addWidget(m_location, 1);

    // A location that is no folder shows its name instead of the menu.
    m_smartFolder = new QWidget(header);
    m_smartFolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *smart = new QHBoxLayout(m_smartFolder);
    smart->setContentsMargins(kLocationHorizontalInset, kLocationVerticalInset,
                              kLocationHorizontalInset, kLocationVerticalInset);
    smart->setSpacing(kLocationSpacing);
    m_smartFolderIcon = symbolLabel(m_smartFolder);
    m_smartFolderTitle = new QLabel(m_smartFolder);
    m_smartFolderTitle->setFont(platform::Fonts::sized(font(), kLocationTitleSize, QFont::Medium));
    m_smartFolderTitle->setTextFormat(Qt::PlainText);
    smart->addWidget(m_smartFolderIcon);
    smart->addWidget(m_smartFolderTitle, 1);
    m_smartFolder->hide();
    row->addWidget(m_smartFolder, 1);

    m_favoritesButton = new QToolButton(header);
    m_favoritesButton->setPopupMode(QToolButton::InstantPopup);
    m_favoritesButton->setAutoRaise(true);
    m_favoritesButton->setToolTip(QStringLiteral("Favorites"));
    m_favoritesButton->setIcon(SymbolImage::icon(QStringLiteral("heart"), text));
    m_favoritesButton->setIconSize(QSize(kFavoritesSymbolSize, kFavoritesSymbolSize));
    m_favoritesButton->setFixedSize(kNavigationButtonSize, kNavigationButtonSize);
    m_favoritesButton->setStyleSheet(QStringLiteral(
            "QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    m_favoritesMenu = new QMenu(m_favoritesButton);
    m_favoritesButton->setMenu(m_favoritesMenu);
    row->addWidget(m_favoritesButton);
    return header;
}

// Lists the folder itself first and then its parents, nearest first, which is the order of the
// menu. For /usr/lib that is /usr/lib, /usr and /, if kMaximumAncestors allows as many.
QList<QUrl> MiniBrowserView::ancestorChain(const QUrl &folder)
{
    QList<QUrl> chain;
    QUrl url = folder;
    for (int i = 0; i < kMaximumAncestors; ++i) {
        // Each as a folder URL, so that it names a folder wherever it goes.
        chain.append(url.isLocalFile() ? FileURL::folderURL(FileURL::path(url)) : url);
        const QUrl parent = FileURL::parentFolder(url);
        // A parent whose path is no shorter means that the top is reached. The test ends the walk
        // without relying on what the parent of the root looks like.
        if (FileURL::path(parent).size() >= FileURL::path(url).size())
            break;
        url = parent;
    }
    return chain;
}

// The root has no name of its own, so its path is shown instead of an empty title.
QString MiniBrowserView::displayName(const QUrl &url)
{
    const QString name = FileURL::lastPathComponent(url);
    if (name.isEmpty() || name == QLatin1String("/"))
        return url.path();
    return name;
}

// A favorite's own symbol goes before the built-in ones, so even the root shows it when it is a
// favorite.
QString MiniBrowserView::folderSymbol(const QUrl &url) const
{
    // QUrl treats "/usr" and "/usr/" as different, so a favorite is compared with both the URL as
    // given and its folder form.
    const QUrl folder = url.isLocalFile() ? FileURL::folderURL(FileURL::path(url)) : url;
    for (const SidebarItem &item : m_favorites.items()) {
        if (item.url == url || item.url == folder)
            return item.symbol;
    }
    if (url.isLocalFile() && FileURL::path(url) == QLatin1String("/"))
        return QStringLiteral("internaldrive");
    return QStringLiteral("folder");
}

const QList<FileEntry> &MiniBrowserView::entries()
{
    return m_feed->entries();
}

QString MiniBrowserView::locationTitle() const
{
    // isVisibleTo() tells whether the widget would show if this view did, so the right title is
    // returned even while the view is hidden.
    if (m_smartFolder->isVisibleTo(this) || !m_location->isVisibleTo(this))
        return m_smartFolderTitle->text();
    return m_locationTitle->text();
}

void MiniBrowserView::invalidate()
{
    m_evaluation.invalidate();
}

void MiniBrowserView::locationChanged()
{
    // The data source is switched before the view is marked for evaluation, so that it is not left
    // on the old location.
    LocationSwitch::apply(m_state.currentURL(), m_watcher, m_recents);
    invalidate();
}

void MiniBrowserView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimized window is
    // restored. The view was not hidden by the program then, and its monitor is still installed.
    if (event->spontaneous())
        return;
    LocationSwitch::apply(m_state.currentURL(), m_watcher, m_recents);
    installKeyMonitor();
    // Brings the widgets up to date now, after the location has been applied, instead of leaving
    // it to a later turn.
    m_evaluation.flush();
}

void MiniBrowserView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The counterpart of showEvent(): a view hidden by the program must not go on taking keys,
    // while a minimized one keeps its monitor.
    if (!event->spontaneous())
        m_keyMonitor.remove();
}

// Copies the current state into the widgets. It may run for any change, however small, so the two
// menus are rebuilt only when their inputs differ from those last shown.
void MiniBrowserView::evaluate()
{
    // The stacks are not published: every evaluation reads them again.
    m_backAction->setEnabled(!m_state.backStack().isEmpty());
    m_forwardAction->setEnabled(!m_state.forwardStack().isEmpty());
    updateLocation();
    updateFavoritesMenu();
    const QList<FileEntry> &listed = m_feed->entries();
    const quint64 generation = m_feed->generation();
    // Tells the list whether the feed has produced another listing since the last evaluation or
    // whether the same one is being handed over again. The generation is stored at once, so the
    // next pass compares with this one.
    const bool newListing = generation != m_shownGeneration;
    m_shownGeneration = generation;
    m_list->setEntries(listed, newListing);
    // The drop destination has to follow the location, or files dropped on the list would go to
    // the folder shown before.
    m_list->setDropDestination(m_state.currentURL());
}

void MiniBrowserView::updateLocation()
{
    const QUrl &location = m_state.currentURL();
    // The test is on the scheme, so any smart location gets the plain title, while the "clock"
    // symbol and the name are for Recents alone.
    const bool smart = location.scheme() == SmartFolders::scheme;
    m_location->setVisible(!smart);
    m_smartFolder->setVisible(smart);
    const QColor text = WindowColors::primary(palette());
    if (smart) {
        const bool recents = location == SmartFolders::recents();
        m_locationSymbol = recents ? QStringLiteral("clock") : QStringLiteral("folder");
        setSymbol(m_smartFolderIcon, m_locationSymbol, kLocationSymbolSize, text);
        m_smartFolderTitle->setText(recents ? QStringLiteral("Recents") : QString());
        return;
    }
    // The favorites belong to the key because folderSymbol() takes symbols from them: a changed
    // favorite can alter the menu though the location stays the same. Skipping equal inputs also
    // keeps an unrelated change from clearing the menu while it is open.
    const std::pair<QUrl, QList<SidebarItem>> inputs(location, m_favorites.items());
    if (m_menuInputs == inputs)
        return;
    m_menuInputs = inputs;
    m_locationSymbol = folderSymbol(location);
    setSymbol(m_locationIcon, m_locationSymbol, kLocationSymbolSize, text);
    m_locationTitle->setText(displayName(location));
    m_locationMenu->clear();
    for (const QUrl &folder : ancestorChain(location)) {
        QAction *item = m_locationMenu->addAction(SymbolImage::icon(folderSymbol(folder), text),
                                                  displayName(folder));
        // The folder is captured by value, since the chain is gone by the time the item is chosen.
        connect(item, &QAction::triggered, this, [this, folder] { m_state.navigate(folder); });
    }
}

void MiniBrowserView::updateFavoritesMenu()
{
    const QList<SidebarItem> &items = m_favorites.items();
    if (m_favoritesShown == items)
        return;
    m_favoritesShown = items;
    m_favoritesMenu->clear();
    if (items.isEmpty()) {
        // A disabled entry stands in for an empty menu, so that the button still has something to
        // open.
        m_favoritesMenu->addAction(QStringLiteral("No Favorites"))->setEnabled(false);
        return;
    }
    const QColor text = WindowColors::primary(palette());
    for (const SidebarItem &favorite : items) {
        QAction *item = m_favoritesMenu->addAction(SymbolImage::icon(favorite.symbol, text),
                                                   favorite.title);
        // Copied for the lambda, which can run after the favorites have changed and the referenced
        // item is gone.
        const QUrl url = favorite.url;
        connect(item, &QAction::triggered, this, [this, url] { m_state.navigate(url); });
    }
}

// The handler holds a guarded pointer, so a key that arrives after the view is destroyed is
// reported as not handled instead of reaching a dead object.
void MiniBrowserView::installKeyMonitor()
{
    const QPointer<MiniBrowserView> self(this);
    m_keyMonitor.install(
            this, [self](const platform::KeyEvent &key) { return self && self->handleKey(key); });
}

// The shared rules get the event along with the state; handleTableKey() is passed as a callback
// for the keys that depend on this list.
bool MiniBrowserView::handleKey(const platform::KeyEvent &event)
{
    return ListingRules::handleKey(
            event, m_state, [this](const platform::KeyEvent &key) { return handleTableKey(key); });
}

// Up and down move the selection, right opens the selected item and left goes to the parent. These
// four report the key as handled even when there is nothing to do, for example right with no
// selection; other keys go to the shared open or preview rule.
bool MiniBrowserView::handleTableKey(const platform::KeyEvent &event)
{
    using namespace platform::KeyCode;
    const std::optional<QUrl> selection = m_state.selection();
    switch (event.keyCode()) {
    case upArrow:
    case downArrow: {
        // The listing as it is now, not as the last turn showed it.
        const int step = event.keyCode() == upArrow ? -1 : +1;
        // When there is no item to step to, the selection stays as it is.
        if (const auto next = ArrowKeyNav::step(m_feed->entries(), selection, step))
            m_state.selectSingle(*next);
        return true;
    }
    case rightArrow:
        if (selection)
            ListingRules::openOrNavigate(*selection, m_state);
        return true;
    case leftArrow: {
        const QUrl &location = m_state.currentURL();
        // A smart location is no folder and has no parent to go to.
        if (location.scheme() == SmartFolders::scheme)
            return true;
        const QUrl parent = FileURL::parentFolder(location);
        // The same test as in ancestorChain(): at the root the parent's path is no shorter, so the
        // key leaves the location alone.
        if (FileURL::path(parent).size() < FileURL::path(location).size())
            m_state.navigate(parent);
        return true;
    }
    default:
        return ListingRules::openOrPreview(event, m_state);
    }
}
