/*
 * Shows a chain of folders side by side, with m_columnRoots naming the folder of each column and
 * m_columnSelections the item chosen in it, at the same index. Clicks, arrow keys and
 * spring-loading change these two lists, write the result to the browser state and invalidate the
 * evaluation; evaluate() then matches the panes to the lists and hands each its fields. A folder
 * set from outside starts the columns anew, while the view's own write is recognised by
 * m_selfSyncedURL and leaves them standing. Showing the view resets the columns and installs the
 * key monitor; hiding it removes the monitor.
 */
#include "views/ColumnsView.h"

#include "desktop/Keyboard.h"
#include "events/KeyEvent.h"
#include "rules/ArrowKeyNav.h"
#include "rules/ListingRules.h"
#include "views/ColumnPane.h"

#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>

ColumnsView::ColumnsView(BrowserState &state, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_state(&state)
    , m_scroll(horizontalScrollBar())
    , m_evaluation(this, [this] { evaluate(); })
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setBackgroundRole(QPalette::Window);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The highlighted set, search text and order do not alter the column lists, only the fields
    // the panes are given, so a new evaluation is enough.
    const auto invalidate = [this] { m_evaluation.invalidate(); };
    connect(&state, &BrowserState::currentURLChanged, this, &ColumnsView::currentURLChanged);
    connect(&state, &BrowserState::selectionChanged, this, &ColumnsView::selectionChanged);
    connect(&state, &BrowserState::selectedURLsChanged, this, invalidate);
    connect(&state, &BrowserState::searchTextChanged, this, invalidate);
    connect(&state, &BrowserState::sortKeyChanged, this, invalidate);
    connect(&state, &BrowserState::sortAscendingChanged, this, invalidate);
}

ColumnsView::~ColumnsView() = default;

ColumnPane *ColumnsView::pane(int index) const
{
    return index >= 0 && index < int(m_panes.size()) ? m_panes[std::size_t(index)] : nullptr;
}

// Lends out the listing the deepest pane already has, when the caller wants exactly its folder,
// filter and order; any difference gives null. The pointer leads into the pane's own data, so it
// must not be kept across a change of the columns or of the folder.
const QList<FileEntry> *ColumnsView::deepestListing(const QUrl &folder, const QString &filter)
{
    if (!m_onScreen || !m_state)
        return nullptr;
    m_evaluation.flush();
    if (m_panes.empty() || m_panes.size() != std::size_t(m_columnRoots.size()))
        return nullptr;
    ColumnPane *deepest = m_panes.back();
    const ColumnPane::Fields &fields = deepest->fields();
    if (fields.root != folder || fields.filter != filter || fields.sortKey != m_state->sortKey()
        || fields.sortAscending != m_state->sortAscending())
        return nullptr;
    return &deepest->entries();
}

int ColumnsView::activeColumnIndex() const
{
    // The active column is the rightmost one with a selection, which need not be the deepest:
    // after a click on a folder in column 0, its contents stand in column 1 with nothing selected,
    // and the active column is still 0.
    for (qsizetype i = m_columnSelections.size() - 1; i >= 0; --i) {
        if (m_columnSelections.at(i))
            return int(i);
    }
    return 0;
}

// Shortens both lists together and never lengthens them, so that no selection is left for a column
// that is gone.
void ColumnsView::cut(int count)
{
    if (m_columnRoots.size() > count)
        m_columnRoots.resize(count);
    if (m_columnSelections.size() > count)
        m_columnSelections.resize(count);
}

// Chooses an item in a column and rebuilds what lies to its right. With roots {/a/, /a/b/,
// /a/b/c/}, choosing the folder /a/d/ in column 0 cuts the roots to {/a/} and appends /a/d/,
// giving the selections {/a/d/, none}. Choosing a file there leaves {/a/} alone.
void ColumnsView::select(const QUrl &url, int index)
{
    if (index + 1 < m_columnRoots.size())
        cut(index + 1);
    while (m_columnSelections.size() <= index)
        m_columnSelections.append(std::nullopt);
    // Set before the state is told: the change comes back through mirrorExternalSelection(), which
    // then finds the item in its place and alters nothing.
    m_columnSelections[index] = url;
    m_state->selectSingle(url);
    if (ListingRules::hasDirectoryPath(url)) {
        m_columnRoots.append(url);
        m_columnSelections.append(std::nullopt);
    }
    syncCurrentURLToDeepestFolder();
    m_evaluation.invalidate();
}

// Steps back one level: the columns to the right go, this column loses its selection, and the item
// chosen in the column to the left becomes the browser's selection again. Without such an item, as
// in column 0, the browser's selection is cleared.
void ColumnsView::clearSelection(int index)
{
    if (index >= m_columnRoots.size())
        return;
    cut(index + 1);
    if (index < m_columnSelections.size())
        m_columnSelections[index] = std::nullopt;
    if (index > 0 && m_columnSelections.at(index - 1)) {
        m_state->selectSingle(*m_columnSelections.at(index - 1));
    } else {
        m_state->setSelection(std::nullopt);
        m_state->setSelectedURLs({});
    }
    syncCurrentURLToDeepestFolder();
    m_evaluation.invalidate();
}

void ColumnsView::springLoadToColumn(int index)
{
    if (index >= m_columnRoots.size() - 1)
        return;
    // Holds for the next evaluation alone; evaluate() puts the usual duration back at its end.
    m_nextScrollDuration = kSpringCloseDuration;
    cut(index + 1);
    // Unlike clearSelection(), the column keeps its own item: with selections {/a/b/, /a/b/c/,
    // none}, closing down to column 0 leaves {/a/b/} and selects /a/b/ in the browser.
    if (index < m_columnSelections.size() && m_columnSelections.at(index)) {
        m_state->selectSingle(*m_columnSelections.at(index));
    } else {
        m_state->setSelection(std::nullopt);
        m_state->setSelectedURLs({});
    }
    syncCurrentURLToDeepestFolder();
    m_evaluation.invalidate();
}

void ColumnsView::resetColumns()
{
    m_columnRoots = { m_state->currentURL() };
    m_columnSelections = { std::nullopt };
    m_evaluation.invalidate();
}

void ColumnsView::syncCurrentURLToDeepestFolder()
{
    if (m_columnRoots.isEmpty())
        return;
    const QUrl deepest = m_columnRoots.last();
    if (m_state->currentURL() == deepest)
        return;
    // Noted before the write, because currentURLChanged() compares against it when the state
    // reports the change. Without the note the view would take its own write for an outside one
    // and throw away the columns just built.
    m_selfSyncedURL = deepest;
    m_state->setCurrentURL(deepest);
}

void ColumnsView::currentURLChanged(const QUrl &url)
{
    // Like every handler of a change, this one runs only while the view is
    // on screen, and only when the value is another.
    if (!m_onScreen || url == m_lastCurrentURL)
        return;
    m_lastCurrentURL = url;
    const bool ownWrite = m_selfSyncedURL == url;
    // The note serves one change and is cleared whether it matched or not, so that a later move to
    // the same folder from outside does reset the columns.
    m_selfSyncedURL.reset();
    if (!ownWrite)
        resetColumns();
    m_evaluation.invalidate();
}

void ColumnsView::selectionChanged(const std::optional<QUrl> &selection)
{
    if (!m_onScreen || selection == m_lastSelection)
        return;
    m_lastSelection = selection;
    mirrorExternalSelection(selection);
    m_evaluation.invalidate();
}

// Follows a selection made elsewhere: the item is set in the first column whose folder holds it,
// and the columns further right are dropped. An item that lies in none of the shown folders
// changes nothing. Unlike select(), this opens no column for a folder and does not write the
// current folder.
void ColumnsView::mirrorExternalSelection(const std::optional<QUrl> &selection)
{
    if (!selection)
        return;
    const QUrl parent = ListingRules::parentFolder(*selection);
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_columnRoots.size(); ++i) {
        if (ListingRules::isSameFolder(m_columnRoots.at(i), parent)) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    if (index < m_columnSelections.size() && m_columnSelections.at(index) == selection)
        return;
    if (index + 1 < m_columnRoots.size())
        m_columnRoots.resize(index + 1);
    if (m_columnSelections.size() > index + 1)
        m_columnSelections.resize(index + 1);
    while (m_columnSelections.size() <= index)
        m_columnSelections.append(std::nullopt);
    m_columnSelections[index] = selection;
}

const QList<FileEntry> &ColumnsView::listing(int column)
{
    // The pane of every column exists once the view is evaluated, and its
    // listing is the one it shows: asking for it lists nothing again.
    m_evaluation.flush();
    ColumnPane *shown = pane(column);
    static const QList<FileEntry> none;
    return shown ? shown->entries() : none;
}

void ColumnsView::moveWithinColumn(int column, int delta)
{
    if (column >= m_columnRoots.size())
        return;
    const QList<FileEntry> &entries = listing(column);
    const std::optional<QUrl> current
            = column < m_columnSelections.size() ? m_columnSelections.at(column) : std::nullopt;
    // Where the last step in this column left the selection spares the
    // search through a long column; it is checked against the listing.
    const std::optional<qsizetype> hint = m_stepHint && m_stepHint->first == column
                                                  ? std::optional(m_stepHint->second)
                                                  : std::nullopt;
    const auto next = ArrowKeyNav::stepIndex(entries, current, delta, hint);
    if (!next)
        return;
    // A copy, not a reference: select() changes the state, and the listing this entry lies in may
    // be replaced while that runs.
    const QUrl url = entries.at(*next).url;
    // Kept together with the column, since a position says nothing about another column's listing.
    m_stepHint = std::pair(column, *next);
    select(url, column);
}

// Moves into the column to the right by selecting its first item; select() had already opened that
// column when the folder was chosen. With no selection, a file, no column to the right or an empty
// folder, nothing changes.
void ColumnsView::drillRight(int column)
{
    if (column >= m_columnSelections.size() || !m_columnSelections.at(column)
        || !ListingRules::hasDirectoryPath(*m_columnSelections.at(column))
        || column + 1 >= m_columnRoots.size())
        return;
    const QList<FileEntry> &entries = listing(column + 1);
    if (entries.isEmpty())
        return;
    const QUrl first = entries.first().url;
    select(first, column + 1);
}

bool ColumnsView::handleKey(const platform::KeyEvent &event)
{
    if (!m_state)
        return false;
    // Pending changes are applied first, so that the key acts on panes that match the column
    // lists.
    m_evaluation.flush();
    return ListingRules::handleKey(
            event, *m_state, [this](const platform::KeyEvent &key) { return handleTableKey(key); });
}

bool ColumnsView::handleTableKey(const platform::KeyEvent &event)
{
    const int active = activeColumnIndex();
    switch (event.keyCode()) {
    case platform::KeyCode::leftArrow:
        // Clearing column 2 makes column 1 active, as its folder is still selected. In column 0
        // the key does nothing but is consumed all the same.
        if (active > 0)
            clearSelection(active);
        return true;
    case platform::KeyCode::rightArrow:
        drillRight(active);
        return true;
    case platform::KeyCode::downArrow:
        moveWithinColumn(active, +1);
        return true;
    case platform::KeyCode::upArrow:
        moveWithinColumn(active, -1);
        return true;
    default:
        return ListingRules::openOrPreview(event, *m_state);
    }
}

void ColumnsView::evaluate()
{
    const int count = int(m_columnRoots.size());
    // Panes keep their index: the ones beyond the columns go (with their
    // watchers and springs), new ones come on the right.
    while (int(m_panes.size()) > count) {
        delete m_panes.back();
        m_panes.pop_back();
    }
    while (int(m_panes.size()) < count) {
        auto *made = new ColumnPane(viewport());
        // Which pane is the deepest changes as columns come and go, so every pane is connected and
        // the test is made when the signal arrives.
        connect(made, &ColumnPane::listed, this, [this, made] {
            if (!m_panes.empty() && m_panes.back() == made)
                Q_EMIT deepestListed();
        });
        m_panes.push_back(made);
    }
    // Done before the fields are handed over, because a pane evaluates with its current width. It
    // also sets the scroll range that the clamp further down relies on.
    layoutPanes();
    const QPointer<ColumnsView> self(this);
    for (int i = 0; i < count; ++i) {
        ColumnPane::Fields fields;
        fields.root = m_columnRoots.at(i);
        // The deepest column alone gets the search text; the ones to its left get an empty filter.
        fields.filter = i == count - 1 ? m_state->searchText() : QString();
        fields.selected = i < m_columnSelections.size() ? m_columnSelections.at(i) : std::nullopt;
        fields.multiSelection = m_state->selectedURLs();
        fields.sortKey = m_state->sortKey();
        fields.sortAscending = m_state->sortAscending();
        // The captured index stays right because a pane keeps its place for life. Clicks with
        // Shift or Command go to the state without a call to select(); a plain click goes through
        // it and may open or close columns.
        fields.onSelect = [self, i](const QUrl &url, quint64 flags,
                                    const std::function<QList<QUrl>()> &shown) {
            if (!self || !self->m_state)
                return;
            if (flags & platform::ModifierFlag::shift)
                self->m_state->extendSelection(url, shown());
            else if (flags & platform::ModifierFlag::command)
                self->m_state->toggleSelection(url);
            else
                self->select(url, i);
        };
        // A folder opens as the next column through select(), not through
        // ListingRules::openOrNavigate(), so the columns leading to it stay.
        fields.onOpen = [self, i](const QUrl &url) {
            if (!self)
                return;
            if (!ListingRules::hasDirectoryPath(url))
                ListingRules::openWithDefaultApplication(url);
            else
                self->select(url, i);
        };
        fields.onClearSelection = [self, i] {
            if (self)
                self->clearSelection(i);
        };
        fields.isDeepest = i == count - 1;
        fields.onColumnSpringLoad = [self, i] {
            if (self)
                self->springLoadToColumn(i);
        };
        // A new pane is shown once it knows its folder, so that it lists
        // only that one.
        ColumnPane *shown = m_panes[std::size_t(i)];
        shown->setFields(std::move(fields));
        shown->show();
    }
    // Scrolls only when the number of columns changes, so a new selection at the same depth leaves
    // the scroll position alone. If a column with its divider took 201 and the viewport 500, three
    // columns would scroll to 603 - 500 = 103, and two would give -98, clamped to 0.
    if (count != m_shownColumnCount) {
        m_shownColumnCount = count;
        if (count >= 1) {
            // The deepest column's trailing edge at the trailing edge.
            const int target = count * (kColumnWidth + kDividerWidth) - viewport()->width();
            QScrollBar *bar = horizontalScrollBar();
            m_scroll.animate(std::clamp(target, bar->minimum(), bar->maximum()),
                             m_nextScrollDuration);
        }
    }
    m_nextScrollDuration = kScrollDuration;
}

void ColumnsView::updateScrollRange()
{
    const int content = int(m_columnRoots.size()) * (kColumnWidth + kDividerWidth);
    QScrollBar *bar = horizontalScrollBar();
    // The range is 0 to 0 when the columns fit, and the as-needed policy then shows no bar.
    bar->setRange(0, std::max(content - viewport()->width(), 0));
    bar->setPageStep(std::max(viewport()->width(), 1));
    bar->setSingleStep(kColumnWidth / 4);
}

void ColumnsView::layoutPanes()
{
    updateScrollRange();
    // Read after the range is set, since a smaller range can lower the value. Such a change calls
    // this method again through scrollContentsBy(), which goes no deeper because the range is then
    // already right.
    const int offset = horizontalScrollBar()->value();
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        m_panes[i]->setGeometry(int(i) * (kColumnWidth + kDividerWidth) - offset, 0, kColumnWidth,
                                viewport()->height());
    }
    viewport()->update();
}

void ColumnsView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (event->spontaneous())
        return;
    m_onScreen = true;
    // Changes that came while the view was hidden were ignored, so the values to compare with are
    // taken afresh from the state.
    m_lastCurrentURL = m_state ? m_state->currentURL() : QUrl();
    m_lastSelection = m_state ? m_state->selection() : std::nullopt;
    if (m_state)
        resetColumns();
    m_evaluation.flush();
    const QPointer<ColumnsView> self(this);
    m_keyMonitor.install(
            this, [self](const platform::KeyEvent &key) { return self && self->handleKey(key); });
}

void ColumnsView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    if (event->spontaneous())
        return;
    // From here on changes of the folder and the selection are ignored, and deepestListing() gives
    // null.
    m_onScreen = false;
    m_keyMonitor.remove();
    // Coming back, the columns start again from the current folder: a pane
    // shows again once it has the fields of that reset, so that it lists
    // only what it shows.
    for (ColumnPane *shown : m_panes)
        shown->hide();
}

void ColumnsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutPanes();
}

void ColumnsView::scrollContentsBy(int, int)
{
    // The distances are not needed: panes are placed from the bar's value, not shifted by a
    // difference.
    layoutPanes();
}

void ColumnsView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // The text colour at 0.1 over the window colour behind the columns, as
    // one opaque colour: a translucent fill of a column's height would be
    // blended on Qt's paint threads while the paint waits.
    const QColor text = palette().color(QPalette::WindowText);
    const QColor window = viewport()->palette().color(QPalette::Window);
    const float alpha = 0.1f * text.alphaF();
    // Black text on a white window gives 0 * 0.1 + 1 * 0.9 = 0.9 in each channel, a light grey.
    const auto mix
            = [alpha](float top, float bottom) { return top * alpha + bottom * (1 - alpha); };
    const QColor color
            = QColor::fromRgbF(mix(text.redF(), window.redF()), mix(text.greenF(), window.greenF()),
                               mix(text.blueF(), window.blueF()));
    const int offset = horizontalScrollBar()->value();
    for (qsizetype i = 0; i < m_columnRoots.size(); ++i) {
        // Each divider starts where its column ends: unscrolled, the first at kColumnWidth and the
        // second at 2 * kColumnWidth + kDividerWidth.
        const int x = int(i) * (kColumnWidth + kDividerWidth) + kColumnWidth - offset;
        painter.fillRect(QRect(x, 0, kDividerWidth, viewport()->height()), color);
    }
}
