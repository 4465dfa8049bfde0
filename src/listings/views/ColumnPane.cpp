/*
 * Shows one folder as a column of rows. Values come in through setFields() and changes of the
 * folder through the watcher's tick; both invalidate one evaluation, which asks the cached listing
 * for its entries and takes them over when the listing's generation has changed. Cells are bound
 * from that copy, and clicks, opening and the clearing of the selection go back out through the
 * callbacks in the fields. A drag held over the pane starts a delayed work item, which asks the
 * owner to close the columns to the right.
 */
#include "views/ColumnPane.h"

#include "NewFolderCoordinator.h"
#include "core/FileURL.h"
#include "desktop/Workspace.h"
#include "dragdrop/FileDragHost.h"
#include "dragdrop/FileDropModifier.h"
#include "rules/ListingRules.h"
#include "views/ItemCell.h"
#include "windows/Fonts.h"

#include <QApplication>
#include <QMenu>
#include <QShowEvent>

namespace {

constexpr qreal kFontSize = 12;
constexpr qreal kChevronSize = 9;

} // namespace

ColumnPane::ColumnPane(QWidget *parent)
    : VirtualItemView(parent)
    , m_evaluation(this, [this] { evaluate(); })
{
    // The destination is empty until setFields() brings the first root.
    m_dropTarget = new FileDropModifier(this, QUrl(), &m_paneTargeted);
    connect(&m_paneTargeted, &TargetingFlag::valueChanged, this, &ColumnPane::targetingChanged);
    connect(&m_watcher, &DirectoryWatcher::tickChanged, this,
            [this] { m_evaluation.invalidate(); });
}

ColumnPane::~ColumnPane()
{
    // The spring calls back into this pane; it goes with it.
    if (m_columnSpringWork)
        m_columnSpringWork->cancel();
}

const RowContent::Style &ColumnPane::rowStyle()
{
    // Built on the first call and kept from then on, so a later change of the application font
    // does not reach the rows.
    static const RowContent::Style style = [] {
        RowContent::Style s;
        s.iconSize = 16;
        s.spacing = 6;
        s.font = platform::Fonts::sized(QApplication::font(), kFontSize);
        s.insets = QMargins(8, 3, 8, 3);
        s.chevronFont = platform::Fonts::sized(QApplication::font(), kChevronSize);
        // The secondary level unselected, white at 0.9 when selected.
        s.chevronOpacity = 0.5;
        s.selectedChevronOpacity = 0.9;
        return s;
    }();
    return style;
}

int ColumnPane::rowHeight()
{
    return RowContent::rowHeight(rowStyle());
}

ItemCell *ColumnPane::itemCell(int index) const
{
    return static_cast<ItemCell *>(cellFor(index));
}

RowContent *ColumnPane::rowContent(int index) const
{
    ItemCell *cell = itemCell(index);
    return cell ? cell->content<RowContent>() : nullptr;
}

QList<QUrl> ColumnPane::siblings(const QSet<QUrl> &multiSelection, const QUrl &root)
{
    QList<QUrl> found;
    for (const QUrl &url : multiSelection) {
        if (ListingRules::isSameFolder(ListingRules::parentFolder(url), root))
            found.append(url);
    }
    return found;
}

void ColumnPane::setFields(Fields fields)
{
    // Compared before the move below overwrites the old root.
    const bool newRoot = fields.root != m_fields.root;
    m_fields = std::move(fields);
    if (newRoot) {
        // Whatever happened in the folder before it came here was not
        // counted by the watcher.
        m_listing.invalidate();
        m_dropTarget->setDestination(m_fields.root);
        // A pane that is not visible starts its watch in showEvent() instead.
        if (isVisible())
            m_watcher.watch(m_fields.root);
    }
    m_evaluation.invalidate();
    m_evaluation.flush();
}

const QList<FileEntry> &ColumnPane::entries()
{
    // The watcher's tick is part of the request, so that a change inside the folder asks for a new
    // listing although folder, filter and order are the same.
    return m_listing.entries({ m_fields.root, m_fields.filter, m_fields.sortKey,
                               m_fields.sortAscending, m_watcher.tick() });
}

bool ColumnPane::isColumnSpringPending() const
{
    return m_columnSpringWork && !m_columnSpringWork->isCancelled();
}

void ColumnPane::evaluate()
{
    const QList<FileEntry> &listed = entries();
    // Only another generation replaces the rows. After a change of selection alone, m_entries
    // stays as it is and listed() is not emitted.
    const bool newListing = m_listing.generation() != m_generation;
    if (newListing) {
        FolderListing::release(m_entries);
        m_entries = listed;
        m_generation = m_listing.generation();
    }
    // Comes after m_entries is replaced, because bindCell() looks its rows up there by index.
    setItems(int(m_entries.size()), geometryForWidth(width()), true);
    if (newListing)
        Q_EMIT this->listed();
}

VirtualItemView::Geometry ColumnPane::geometryForWidth(int) const
{
    Geometry geometry;
    geometry.cellSize = QSize(0, rowHeight());
    return geometry;
}

QWidget *ColumnPane::makeCell()
{
    return new ItemCell(new RowContent(rowStyle()), &m_paneTargeted);
}

QList<QUrl> ColumnPane::shownOrder()
{
    QList<QUrl> urls;
    urls.reserve(m_entries.size());
    for (const FileEntry &entry : m_entries)
        urls.append(entry.url);
    return urls;
}

void ColumnPane::bindCell(QWidget *view, int index)
{
    auto *cell = static_cast<ItemCell *>(view);
    const FileEntry &entry = m_entries.at(index);
    const bool selected
            = m_fields.selected == entry.url || m_fields.multiSelection.contains(entry.url);
    auto *row = cell->content<RowContent>();
    // A cell that already shows this entry of this listing needs only its selection brought up to
    // date, which spares the icon lookup and new closures. The old closures stay right because
    // they read m_fields when they run and capture no field values.
    if (cell->shows(m_generation, entry.url)) {
        row->setSelected(selected);
        return;
    }
    const QPointer<ColumnPane> self(this);
    const QUrl url = entry.url;
    FileDragHost host(
            url, DragHostView::ClickAction([self, url](quint64 flags) {
                if (!self || !self->m_fields.onSelect)
                    return;
                // Copied before the call, here and in the other callbacks: the call can lead back
                // to setFields(), which replaces m_fields and would destroy the function while it
                // runs.
                const auto select = self->m_fields.onSelect;
                select(url, flags, [self] { return self ? self->shownOrder() : QList<QUrl>(); });
            }),
            [self, url] {
                if (self && self->m_fields.onOpen) {
                    const auto open = self->m_fields.onOpen;
                    open(url);
                }
            },
            [self, url] {
                return self ? ListingRules::dragList(self->m_fields.multiSelection, url)
                            : QList<QUrl>{ url };
            },
            [self, url] {
                QList<QAction *> items;
                if (!self)
                    return items;
                const QUrl root = self->m_fields.root;
                // Only highlighted items directly in this root count: with two here and one in
                // another folder, the menu item is given the two.
                const QList<QUrl> siblings
                        = ColumnPane::siblings(self->m_fields.multiSelection, root);
                if (siblings.size() >= 2 && siblings.contains(url))
                    items << NewFolderCoordinator::selectionMenuItem(root, siblings);
                const QString name = platform::FileURL::lastPathComponent(root);
                items << NewFolderCoordinator::menuItem(root, QStringLiteral("“%1”").arg(name));
                return items;
            });
    cell->bind(host, entry.isDirectory, [self, url] {
        if (self && self->m_fields.onOpen) {
            const auto open = self->m_fields.onOpen;
            open(url);
        }
    });
    cell->setListing(m_generation);
    row->setItem(platform::Workspace::icon(platform::FileURL::path(url), entry.isDirectory),
                 platform::FileURL::lastPathComponent(url), entry.isDirectory, selected);
}

void ColumnPane::unbindCell(QWidget *cell)
{
    // Takes the last listing's number off the cell; 0 is also what m_generation holds before the
    // first listing.
    static_cast<ItemCell *>(cell)->setListing(0);
}

void ColumnPane::emptyAreaClicked()
{
    if (m_fields.onClearSelection) {
        const auto clear = m_fields.onClearSelection;
        clear();
    }
}

void ColumnPane::emptyAreaMenuRequested(QPoint globalPos)
{
    const QUrl root = m_fields.root;
    // popup() returns while the menu is still open, so the menu is released from its unique_ptr
    // and deletes itself on closing. The root is captured by value: the menu keeps the folder it
    // was opened for, even if the pane is given another.
    QMenu *menu = ListingRules::emptyAreaMenu([root] { return root; }).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void ColumnPane::showEvent(QShowEvent *event)
{
    VirtualItemView::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window
    // returns; the program had not hidden the pane, so there is nothing to start again.
    if (event->spontaneous())
        return;
    m_watcher.watch(m_fields.root);
    m_evaluation.flush();
}

void ColumnPane::targetingChanged(bool targeted)
{
    // A repeat of the same value must not restart the wait.
    if (targeted == m_lastTargeted)
        return;
    m_lastTargeted = targeted;
    if (m_columnSpringWork)
        m_columnSpringWork->cancel();
    // Each change starts from nothing: a drag that enters at 0 ms and leaves at 400 ms cancels its
    // work, and one that returns at 600 ms waits the full delay, until 1600 ms. The deepest column
    // starts none, having no columns to its right.
    m_columnSpringWork.reset();
    if (!targeted || m_fields.isDeepest)
        return;
    m_columnSpringWork = platform::WorkItem::make([self = QPointer<ColumnPane>(this)] {
        if (self && self->m_fields.onColumnSpringLoad) {
            const auto spring = self->m_fields.onColumnSpringLoad;
            spring();
        }
    });
    platform::MainQueue::asyncAfter(kColumnSpringDelay, m_columnSpringWork);
}
