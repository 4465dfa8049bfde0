/*
 * Draws one list item and can be given another at any time. The constructor builds the drag host,
 * its content and the info button without an item; setEntry then supplies the URL, the actions and
 * the look. Selection reaches the content and the button through setSelected, while the row itself
 * paints the background for selection and hover.
 */
#include "MiniRow.h"

#include "InfoButton.h"
#include "WindowColors.h"
#include "core/FileURL.h"
#include "desktop/Workspace.h"
#include "dragdrop/FileDragHost.h"
#include "windows/Fonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace {

/// The secondary level of the text colour, and white a little dimmed on the
/// accent colour.
constexpr qreal kChevronOpacity = 0.55;
constexpr qreal kSelectedChevronOpacity = 0.9;

} // namespace

MiniRow::MiniRow(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_look = new RowContent(style());
    // The empty URL and actions are placeholders until setEntry updates this same view.
    m_host = FileDragHost(
                     QUrl(), [] {}, [] {})
                     .makeView(m_look, this);
    row->addWidget(m_host, 1);
    m_info = new InfoButton(QUrl(), false, this);
    row->addSpacing(kInfoLeadingInset);
    row->addWidget(m_info);
    row->addSpacing(kInfoTrailingInset);
}

// Built on the first call and shared by all rows, so the application object must exist by then,
// and a later change of the application font does not reach it. rowHeight measures the same style
// the rows draw with, which keeps the list's cells and their content in step.
const RowContent::Style &MiniRow::style()
{
    static const RowContent::Style style = [] {
        RowContent::Style s;
        s.iconSize = kIconSize;
        s.spacing = kSpacing;
        s.font = platform::Fonts::sized(QApplication::font(), kNameSize);
        s.insets = QMargins(kLeadingInset, kVerticalInset, 0, kVerticalInset);
        s.chevronFont = platform::Fonts::sized(QApplication::font(), kChevronSize);
        s.chevronOpacity = kChevronOpacity;
        s.selectedChevronOpacity = kSelectedChevronOpacity;
        return s;
    }();
    return style;
}

int MiniRow::rowHeight()
{
    return RowContent::rowHeight(style());
}

void MiniRow::setEntry(const FileEntry &entry, bool isSelected, std::function<void()> onClick,
                       std::function<void()> onDoubleClick)
{
    // The icon, name and chevron are set again only for another URL or kind, so a row bound again
    // just for its selection skips the icon lookup. An empty stored URL never counts as the same
    // item, so a new row always loads its first one.
    const bool sameItem = !m_entry.url.isEmpty() && entry.url == m_entry.url
                          && entry.isDirectory == m_entry.isDirectory;
    m_entry = entry;
    // Modifier keys are ignored: the mini browser has no multiple selection.
    FileDragHost(entry.url, DragHostView::Action(std::move(onClick)), std::move(onDoubleClick))
            .updateView(m_host);
    if (!sameItem) {
        const QString path = platform::FileURL::path(entry.url);
        m_look->setItem(platform::Workspace::icon(path),
                        platform::FileURL::lastPathComponent(entry.url), entry.isDirectory,
                        isSelected);
        m_info->setUrl(entry.url);
    }
    setSelected(isSelected);
}

void MiniRow::setSelected(bool selected)
{
    // The children are told before the early return: a row that takes a new item with its
    // selection unchanged must still pass it to them.
    m_look->setSelected(selected);
    m_info->setSelected(selected);
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QColor MiniRow::rowBackground() const
{
    const QColor accent = WindowColors::accent(palette());
    // Selection wins over hover, so a selected row looks the same under the pointer.
    if (m_selected)
        return accent;
    if (m_hovering)
        return WindowColors::withAlpha(accent, kHoverOpacity);
    return Qt::transparent;
}

void MiniRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), rowBackground());
}

void MiniRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    update();
}

void MiniRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    update();
}
