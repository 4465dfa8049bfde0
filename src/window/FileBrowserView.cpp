/*
 * Puts together the full browser: sidebar, toolbar, content and inspector in one row, the strip
 * with path and count below, and the go-to bar and new-folder prompt over them. Signals from the
 * state, the listing feed and the user defaults call invalidate(), and evaluate() then brings
 * content, count, strip and inspector up to date in that order. A change of location is first
 * passed to the watcher and the recents through LocationSwitch. The content view is replaced only
 * when its kind changes; otherwise it stays and follows the state and its listing by itself.
 */
#include "FileBrowserView.h"

#include "AppSettings.h"
#include "BrowserState.h"
#include "BrowserToolbar.h"
#include "DirectoryWatcher.h"
#include "FavoritesStore.h"
#include "GoToFolderBar.h"
#include "GoToFolderButton.h"
#include "InspectorPane.h"
#include "LocationHeader.h"
#include "LocationSwitch.h"
#include "NewFolderCoordinator.h"
#include "NewFolderPrompt.h"
#include "PathBar.h"
#include "RecentsStore.h"
#include "Sidebar.h"
#include "SmartFolders.h"
#include "WindowColors.h"
#include "core/Log.h"
#include "rules/ListingRules.h"
#include "settings/UserDefaults.h"
#include "views/ColumnsView.h"
#include "views/FileListView.h"
#include "views/IconGridView.h"
#include "views/ListingFeed.h"
#include "windows/Fonts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QVBoxLayout>

// Browsers share the inspector setting under this key. With another string the saved choice would
// no longer be found, and the inspector would be shown again.
const QString FileBrowserView::showInspectorKey = QStringLiteral("showInspector");

namespace {

/// A one-point rule in the separator colour over the window background.
class Rule : public QWidget
{
public:
    // Only the thickness is fixed; the layout stretches the rule along its other direction.
    Rule(Qt::Orientation orientation, QWidget *parent)
        : QWidget(parent)
    {
        if (orientation == Qt::Vertical)
            setFixedWidth(FileBrowserView::kRuleWidth);
        else
            setFixedHeight(FileBrowserView::kRuleWidth);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), WindowColors::laidOver(WindowColors::separator(palette()),
                                                        WindowColors::windowBackground(palette())));
    }
};

// A plain child widget paints no background of its own and lets its parent show through, so the
// fill has to be switched on.
void fillWithWindowBackground(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    widget->setBackgroundRole(QPalette::Window);
}

} // namespace

// Supplies the shared recents and favorites; all the building is done by the constructor below.
FileBrowserView::FileBrowserView(BrowserState &state, DirectoryWatcher &watcher,
                                 AppSettings &settings, QWidget *parent)
    : FileBrowserView(state, watcher, settings, RecentsStore::shared(), FavoritesStore::shared(),
                      parent)
{}

// The stores can be chosen by the caller, but the new-folder coordinator and the user defaults are
// the shared ones in either case.
FileBrowserView::FileBrowserView(BrowserState &state, DirectoryWatcher &watcher,
                                 AppSettings &settings, RecentsStore &recents,
                                 FavoritesStore &favorites, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_watcher(watcher)
    , m_settings(settings)
    , m_recents(recents)
    , m_favorites(favorites)
    , m_coordinator(NewFolderCoordinator::shared())
    , m_defaults(platform::UserDefaults::standard())
{
    // One listing of the location for the content and the count together.
    m_feed = new ListingFeed(state, watcher, &recents, ListingFeed::SearchText::filters, this);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto *mainRow = new QHBoxLayout;
    mainRow->setSpacing(0);
    m_sidebar = new Sidebar(state, favorites, this);
    mainRow->addWidget(m_sidebar);
    mainRow->addWidget(new Rule(Qt::Vertical, this));

    auto *column = new QWidget(this);
    fillWithWindowBackground(column);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    // The toolbar keeps no copy of the inspector setting. Both closures go through this view, so
    // the toggle and the pane read the same stored value.
    m_toolbar = new BrowserToolbar(state, settings,
                                   Binding<bool>([this] { return showInspector(); },
                                                 [this](bool shown) { setShowInspector(shown); }),
                                   kToolbarControlHeight, column);
    columnLayout->addWidget(m_toolbar);
    columnLayout->addWidget(new Rule(Qt::Horizontal, column));
    // Starts with only the divider and the inspector; updateContent() later puts the content view
    // in front of them.
    m_contentRow = new QHBoxLayout;
    m_contentRow->setSpacing(0);
    m_inspectorDivider = new Rule(Qt::Vertical, column);
    m_inspector = new InspectorPane(column);
    m_contentRow->addWidget(m_inspectorDivider);
    m_contentRow->addWidget(m_inspector);
    columnLayout->addLayout(m_contentRow, 1);
    mainRow->addWidget(column, 1);
    frame->addLayout(mainRow, 1);

    frame->addWidget(new Rule(Qt::Horizontal, this));
    frame->addWidget(makeStrip());

    // Over the frame: the go-to bar along the top, and above it the prompt.
    m_goToBar = new GoToFolderBar(state, this);
    // Made after the bar because a later sibling is stacked above an earlier one.
    m_prompt = new NewFolderPrompt(m_coordinator, this);

    m_newFolder = new QAction(QStringLiteral("New Folder"), this);
    m_newFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    m_newFolder->setShortcutContext(Qt::WindowShortcut);
    addAction(m_newFolder);
    // Wherever the browser is, Recents too: the coordinator judges the place.
    connect(m_newFolder, &QAction::triggered, this,
            [this] { m_coordinator.prompt(m_state.currentURL()); });

    connect(m_feed, &ListingFeed::changed, this, &FileBrowserView::invalidate);
    // Does not go straight to invalidate() like its neighbours, since the watcher and the recents
    // have to hear of the new place too.
    connect(&state, &BrowserState::currentURLChanged, this, &FileBrowserView::locationChanged);
    connect(&state, &BrowserState::viewModeChanged, this, &FileBrowserView::invalidate);
    connect(&state, &BrowserState::selectionChanged, this, &FileBrowserView::invalidate);
    // The observer does not look at which key changed, so a change to an unrelated setting also
    // brings an evaluation. That costs little, as updateContent() keeps a view of the right kind.
    m_defaultsToken = platform::NotificationCenter::defaultCenter().addObserver(
            platform::UserDefaults::didChangeNotification,
            [this](const platform::Notification &) {
                // The setting may have been changed by another browser.
                invalidate();
                m_toolbar->invalidate();
            },
            this);
}

FileBrowserView::~FileBrowserView() = default;

// Makes the path bar and the location header side by side for the same place in the row.
// updateStrip() shows one and hides the other; the header starts hidden so that both are not up
// before the first evaluation.
QWidget *FileBrowserView::makeStrip()
{
    auto *strip = new QWidget(this);
    fillWithWindowBackground(strip);
    strip->setFixedHeight(kStripHeight);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(kStripHorizontalInset, kStripVerticalInset, kStripHorizontalInset,
                            kStripVerticalInset);
    row->setSpacing(kStripSpacing);

    m_pathBar = new PathBar(strip);
    m_pathBar->setFixedHeight(kStripLeadingHeight);
    m_pathBar->setOnNavigate([this](const QUrl &url) { pathClicked(url); });
    m_header = new LocationHeader(strip);
    m_header->setFixedHeight(kStripLeadingHeight);
    m_header->hide();
    row->addWidget(m_pathBar, 1);
    row->addWidget(m_header, 1);
    row->addSpacerItem(
            new QSpacerItem(kStripSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_goToButton = new GoToFolderButton(strip);
    connect(m_goToButton->defaultAction(), &QAction::triggered, this,
            &FileBrowserView::openGoToBar);
    row->addWidget(m_goToButton);

    m_count = new QLabel(strip);
    m_count->setFont(platform::Fonts::sized(m_count->font(), kCountSize));
    QPalette secondary = m_count->palette();
    secondary.setColor(QPalette::WindowText, WindowColors::secondary(secondary));
    m_count->setPalette(secondary);
    // With a fixed policy the label gets just the size its text asks for, and the rest of the row
    // takes up any change in width.
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_count->setTextFormat(Qt::PlainText);
    row->addWidget(m_count);
    return strip;
}

QString FileBrowserView::itemCountText(qsizetype count)
{
    // Only exactly one is singular: 0 gives "0 items", 1 gives "1 item" and 2 gives "2 items".
    return count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count);
}

bool FileBrowserView::showInspector() const
{
    // Only a stored false turns it off.
    return !m_defaults.contains(showInspectorKey) || m_defaults.boolForKey(showInspectorKey);
}

void FileBrowserView::setShowInspector(bool shown)
{
    // A failed write is logged and nothing more. The evaluations asked for below read the stored
    // value again, so pane and toggle then show what is really saved, not what was wished for.
    if (const auto written = m_defaults.setBool(showInspectorKey, shown); !written)
        platform::log(QStringLiteral("[Quaddle] the inspector setting was not saved: ")
                      + written.error());
    invalidate();
    m_toolbar->invalidate();
}

void FileBrowserView::invalidate()
{
    m_evaluation.invalidate();
}

// The switch is applied before the evaluation is asked for, so that the watcher has the new
// location by the time the content is brought up to date.
void FileBrowserView::locationChanged()
{
    LocationSwitch::apply(m_state.currentURL(), m_watcher, m_recents);
    invalidate();
}

void FileBrowserView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored; the location has not changed by that.
    if (event->spontaneous())
        return;
    // A location set before this view was connected sent it no signal, so the switch is applied
    // here as well. The flush then brings the content up to date without waiting for a later turn.
    LocationSwitch::apply(m_state.currentURL(), m_watcher, m_recents);
    m_evaluation.flush();
}

void FileBrowserView::evaluate()
{
    // Has to come first: itemCount() asks the content view for its listing, and after a change of
    // mode it would otherwise ask the old view.
    updateContent();
    m_count->setText(itemCountText(itemCount()));
    updateStrip();
    updateInspector();
}

void FileBrowserView::updateContent()
{
    Content kind = Content::list;
    // Recents is shown as a list whatever the view mode says. The mode itself is not touched: with
    // columns chosen, going to Recents gives the list, and going on to a folder gives the columns
    // again.
    if (m_state.currentURL() != SmartFolders::recents()) {
        switch (ViewMode::Value(m_state.viewMode())) {
        case ViewMode::icons:
            kind = Content::icons;
            break;
        case ViewMode::list:
            kind = Content::list;
            break;
        case ViewMode::columns:
            kind = Content::columns;
            break;
        }
    }
    // Moving between two folders in the same mode ends here, and the existing view stays.
    if (m_content && kind == m_contentKind)
        return;
    // Another kind of listing starts afresh: the old one and its key monitor
    // go with it.
    delete m_content;
    m_contentKind = kind;
    // The row is nested in the column's layout, so this is the column widget, the same parent that
    // the divider and the inspector have.
    QWidget *parent = m_contentRow->parentWidget();
    switch (kind) {
    case Content::list:
        m_content = new FileListView(m_state, *m_feed, parent);
        break;
    case Content::icons:
        m_content = new IconGridView(m_state, *m_feed, parent);
        break;
    case Content::columns: {
        // Unlike the other two views it is not given the feed. It reports its own listings through
        // deepestListed, which is why the count needs this extra connection.
        auto *columns = new ColumnsView(m_state, parent);
        connect(columns, &ColumnsView::deepestListed, this, [this] {
            // A listing the count itself asked for is already counted.
            if (!m_countingItems)
                invalidate();
        });
        m_content = columns;
        break;
    }
    }
    m_contentRow->insertWidget(0, m_content, 1);
    // A child added to a parent that is already visible starts out hidden, so it is shown here in
    // the same pass.
    m_content->show();
}

qsizetype FileBrowserView::itemCount()
{
    // The columns list the current folder in their deepest column (unless
    // a selection made elsewhere closed it): counting that listing spares a
    // second one of the same folder.
    if (auto *columns = qobject_cast<ColumnsView *>(m_content.data())) {
        // Asking for the listing may itself emit deepestListed. Without the flag that would call
        // invalidate() and bring another evaluation and another count, over and over. The rollback
        // restores the flag on the early return too.
        const QScopedValueRollback counting(m_countingItems, true);
        if (const QList<FileEntry> *listed
            = columns->deepestListing(m_state.currentURL(), m_state.searchText()))
            return listed->size();
    }
    // Reached for the list and the icons, and for columns that have no listing of the current
    // folder to offer.
    return m_feed->entries().size();
}

// Smart folders are known by their URL scheme and get the header; other places get the path bar.
// The bar follows the selection if there is one: with a file selected in a folder it shows the
// file's path, otherwise the folder's.
void FileBrowserView::updateStrip()
{
    const QUrl &location = m_state.currentURL();
    const bool smart = location.scheme() == SmartFolders::scheme;
    m_header->setVisible(smart);
    m_pathBar->setVisible(!smart);
    if (smart)
        m_header->setLocation(location, m_state.selection());
    else
        m_pathBar->setUrl(m_state.selection().value_or(location));
}

void FileBrowserView::updateInspector()
{
    const bool shown = showInspector();
    m_inspectorDivider->setVisible(shown);
    m_inspector->setVisible(shown);
    // A hidden inspector is not given the selection. Turning it on brings an evaluation, which
    // passes the current one here, so it does not open on an old item.
    if (shown)
        m_inspector->setSelection(m_state.selection());
}

// The path bar may end in a selected file, so a click is not always a change of place: a folder's
// URL is opened, while a file's is only selected and the location stays.
void FileBrowserView::pathClicked(const QUrl &url)
{
    if (ListingRules::hasDirectoryPath(url))
        m_state.navigate(url);
    else
        m_state.selectSingle(url);
}

void FileBrowserView::openGoToBar()
{
    m_goToBar->open();
    // A prompt that is up stays above the bar.
    m_prompt->raise();
}
