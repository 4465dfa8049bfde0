/*
 * Shows one sidebar item as an icon and a title, with an eject button where a callback for it is
 * given, and turns mouse input into calls to its callbacks. Opening has two ways in, a click and a
 * drag resting on the row, and both use m_onOpen. The highlight has two halves that must change
 * together: updateColours() tints the icon and the title, while paintEvent() draws the background
 * behind them.
 */
#include "SidebarRow.h"

#include "SymbolImage.h"
#include "WindowColors.h"
#include "dragdrop/SpringLoadModifier.h"
#include "windows/Fonts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

SidebarRow::SidebarRow(const SidebarItem &item, std::function<void()> onOpen,
                       std::function<void()> onEject, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_onOpen(std::move(onOpen))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(kSpacing);
    m_icon = new QLabel(this);
    m_icon->setFixedWidth(kIconWidth);
    m_icon->setAlignment(Qt::AlignCenter);
    // Icon and title let the mouse through, so that press and release reach the row itself.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title = new QLabel(item.title, this);
    m_title->setFont(platform::Fonts::sized(m_title->font(), kTitleSize));
    // A name that contains markup, such as "<b>", appears as written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title's own width is ignored, so a long name cannot push the row wider than the column.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_icon);
    layout->addWidget(m_title, 1);
    // An empty callback means no button at all.
    if (onEject) {
        m_eject = new QToolButton(this);
        m_eject->setAutoRaise(true);
        m_eject->setToolTip(QStringLiteral("Eject"));
        m_eject->setAccessibleName(QStringLiteral("Eject"));
        m_eject->setIcon(SymbolImage::icon(QStringLiteral("eject.fill"),
                                           WindowColors::secondary(palette())));
        m_eject->setIconSize(QSize(kEjectSymbolSize, kEjectSymbolSize));
        m_eject->setStyleSheet(
                QStringLiteral("QToolButton { border: none; padding: 0 %1px; }").arg(kEjectInset));
        connect(m_eject, &QToolButton::clicked, this, std::move(onEject));
        layout->addWidget(m_eject);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The parameter onOpen was moved from above, so the member is passed on.
    m_springLoading = springLoadable(this, item.url, nullptr, true, m_onOpen);
    updateColours();
}

QString SidebarRow::title() const
{
    return m_title->text();
}

void SidebarRow::setCurrent(bool current)
{
    // The sidebar calls this at each evaluation; a row whose state stays the same does not render
    // its icon again.
    if (m_current == current)
        return;
    m_current = current;
    updateColours();
    // The new label colours do not cover the background, which needs a repaint of the row.
    update();
}

void SidebarRow::setMenuItems(std::function<QList<QAction *>(QObject *)> items)
{
    m_menuItems = std::move(items);
}

// Changes the palette of the title label, not of the row, so changeEvent() is not set off again
// from here.
void SidebarRow::updateColours()
{
    const QColor iconColour = m_current ? QColor(Qt::white) : WindowColors::accent(palette());
    m_icon->setPixmap(
            SymbolImage::pixmap(m_item.symbol, kIconWidth, iconColour, devicePixelRatioF()));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText,
                          m_current ? QColor(Qt::white) : WindowColors::primary(palette()));
    m_title->setPalette(titlePalette);
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    // A row that is not current paints nothing and lets the column's background show.
    if (!m_current)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, WindowColors::accent(palette()));
}

void SidebarRow::mousePressEvent(QMouseEvent *event)
{
    // A press of another button also cancels a left press still held.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SidebarRow::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Opening comes last: it can lead to new lists and so to the deletion of this row, and no
    // member is touched afterwards.
    if (click && m_onOpen)
        m_onOpen();
}

void SidebarRow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menuItems)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu is the parent of its actions, so they are deleted along with it.
    const QList<QAction *> items = m_menuItems(menu);
    if (items.isEmpty()) {
        // A menu that is never shown never closes, so WA_DeleteOnClose would not free it.
        delete menu;
        return;
    }
    menu->addActions(items);
    m_menu = menu;
    menu->popup(event->globalPos());
    event->accept();
}

void SidebarRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours are baked into the pixmap and the title's palette, so a new palette does not
    // reach them by itself.
    if (event->type() == QEvent::PaletteChange)
        updateColours();
}
