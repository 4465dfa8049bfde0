/*
 * Keeps one popover per button, made on the first click and reused after that, while its content
 * is built anew whenever it is shown. Clicks flip m_showing through toggle(), and the popover's
 * didClose signal sets it back when the popover closes by itself.
 */
#include "InfoButton.h"

#include "InfoPopoverContent.h"
#include "SymbolImage.h"
#include "WindowColors.h"
#include "windows/Popover.h"

InfoButton::InfoButton(const QUrl &url, bool isSelected, QWidget *parent)
    : QToolButton(parent)
    , m_url(url)
    , m_selected(isSelected)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(kSymbolSize, kSymbolSize));
    setAccessibleName(QStringLiteral("Info"));
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    updateSymbol();
    connect(this, &QToolButton::clicked, this, &InfoButton::toggle);
}

// The popover is made without a parent, so the button has to delete it. If it is already gone the
// QPointer is null and the delete does nothing.
InfoButton::~InfoButton()
{
    delete m_popover;
}

// A popover that is open goes on describing the URL it was built with; the new one counts from the
// next showing.
void InfoButton::setUrl(const QUrl &url)
{
    m_url = url;
}

void InfoButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateSymbol();
}

QColor InfoButton::symbolColor() const
{
    return m_selected ? WindowColors::withAlpha(Qt::white, 0.9)
                      : WindowColors::secondary(palette());
}

void InfoButton::updateSymbol()
{
    setIcon(SymbolImage::icon(QStringLiteral("info.circle"), symbolColor()));
}

InfoPopoverContent *InfoButton::content() const
{
    return m_popover ? qobject_cast<InfoPopoverContent *>(m_popover->contentWidget()) : nullptr;
}

void InfoButton::toggle()
{
    setShowing(!m_showing);
}

void InfoButton::setShowing(bool showing)
{
    m_showing = showing;
    if (!showing) {
        if (m_popover)
            m_popover->performClose();
        return;
    }
    if (!m_popover) {
        m_popover = new platform::Popover(platform::Popover::Behavior::transient);
        // Without this, a popover closed by a click elsewhere would leave m_showing true, and the
        // next click on the button would close instead of open.
        connect(m_popover, &platform::Popover::didClose, this, [this] { m_showing = false; });
    }
    // A new content every time: its thumbnail starts empty and its facts are
    // read now.
    m_popover->setContentWidget(new InfoPopoverContent(m_url));
    m_popover->showRelativeTo(rect(), this, platform::Popover::Edge::right);
}
