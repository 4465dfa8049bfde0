/*
 * Presents file entries as a single column of MiniRow widgets and turns row clicks into operations
 * on the browser state. setEntries keeps the entries and gives their count to the base class,
 * which gets its widgets from makeCell and has them filled by bindCell. The selection is not
 * stored here: bindCell reads it from the state, so a changed selection shows once the rows are
 * bound again.
 */
#include "MiniListView.h"

#include "BrowserState.h"
#include "MiniRow.h"
#include "WindowColors.h"
#include "dragdrop/FileDropModifier.h"
#include "rules/ListingRules.h"
#include "windows/Fonts.h"

#include <QLabel>

MiniListView::MiniListView(BrowserState &state, QWidget *parent)
    : VirtualItemView(parent)
    , m_state(&state)
{
    m_empty = new QLabel(QStringLiteral("Empty folder"), viewport());
    m_empty->setFont(platform::Fonts::sized(m_empty->font(), kEmptyTextSize));
    QPalette secondary = m_empty->palette();
    secondary.setColor(QPalette::WindowText, WindowColors::secondary(secondary));
    m_empty->setPalette(secondary);
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropTarget = new FileDropModifier(this, state.currentURL());
    setItems(0, geometryForWidth(width()), true);
}

VirtualItemView::Geometry MiniListView::geometryForWidth(int) const
{
    Geometry geometry;
    geometry.columns = 1;
    geometry.cellSize = QSize(0, MiniRow::rowHeight());
    return geometry;
}

void MiniListView::setEntries(const QList<FileEntry> &entries, bool newListing)
{
    // With `newListing` false the passed entries are ignored and the old ones stay, so a caller
    // whose items or order differ must pass true.
    if (newListing)
        m_entries = entries;
    m_empty->setVisible(m_entries.isEmpty());
    setItems(int(m_entries.size()), geometryForWidth(width()), true);
}

void MiniListView::setDropDestination(const QUrl &folder)
{
    m_dropTarget->setDestination(folder);
}

MiniRow *MiniListView::row(int index) const
{
    // The cast holds because makeCell produces nothing but MiniRow.
    return static_cast<MiniRow *>(cellFor(index));
}

QWidget *MiniListView::makeCell()
{
    return new MiniRow;
}

void MiniListView::bindCell(QWidget *cell, int index)
{
    auto *row = static_cast<MiniRow *>(cell);
    const FileEntry &entry = m_entries.at(index);
    const bool selected = m_state && m_state->selectedURLs().contains(entry.url);
    // The actions live on in the row, so they hold a guarded pointer and copies rather than
    // `entry`, a reference into a list that setEntries replaces.
    const QPointer<BrowserState> state(m_state);
    const QUrl url = entry.url;
    const bool isDirectory = entry.isDirectory;
    row->setEntry(
            entry, selected,
            [state, url, isDirectory] {
                if (!state)
                    return;
                if (isDirectory)
                    state->navigate(url);
                else
                    state->selectSingle(url);
            },
            [state, url] {
                if (state)
                    ListingRules::openOrNavigate(url, *state);
            });
}

void MiniListView::resizeEvent(QResizeEvent *event)
{
    VirtualItemView::resizeEvent(event);
    placeEmptyLabel();
}

void MiniListView::placeEmptyLabel()
{
    const int height = m_empty->sizeHint().height();
    m_empty->setGeometry(0, kEmptyTopInset, viewport()->width(), height);
}
