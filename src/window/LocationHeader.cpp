/*
 * Lays out four labels in a row and fills them from setLocation(), which is also called once at
 * the end of the constructor. Symbols are drawn as pixmaps in palette colours, so they are redrawn
 * when the symbol or the palette changes. The accessors read their answers back from the labels
 * instead of keeping separate copies.
 */
#include "LocationHeader.h"

#include "SmartFolders.h"
#include "SymbolImage.h"
#include "TruncatedLabel.h"
#include "WindowColors.h"
#include "core/FileURL.h"
#include "windows/Fonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

LocationHeader::LocationHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    m_icon = new QLabel(this);
    m_title = new QLabel(this);
    m_title->setFont(platform::Fonts::sized(font(), kTitleSize));
    // Keeps a title from being read as rich text if it happens to look like markup.
    m_title->setTextFormat(Qt::PlainText);
    QPalette secondary = m_title->palette();
    secondary.setColor(QPalette::WindowText, WindowColors::secondary(secondary));
    m_title->setPalette(secondary);
    m_chevron = new QLabel(this);
    m_selection = new TruncatedLabel(1, this);
    m_selection->setFont(platform::Fonts::sized(font(), kTitleSize));
    m_selection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(m_icon);
    row->addWidget(m_title);
    row->addWidget(m_chevron);
    row->addWidget(m_selection, 1);
    row->addStretch(0);
    m_chevron->hide();
    m_selection->hide();
    // This must come after the labels are made. m_symbol is still empty, so "clock" differs from
    // it and updateSymbols() draws both the icon and the chevron for the first time.
    setLocation(SmartFolders::recents(), std::nullopt);
}

void LocationHeader::setLocation(const QUrl &location, const std::optional<QUrl> &selection)
{
    const bool recents = location == SmartFolders::recents();
    const QString symbol = recents ? QStringLiteral("clock") : QStringLiteral("folder");
    if (symbol != m_symbol) {
        m_symbol = symbol;
        updateSymbols();
    }
    m_title->setText(recents ? QStringLiteral("Recents") : QString());
    m_chevron->setVisible(selection.has_value());
    m_selection->setVisible(selection.has_value());
    m_selection->setText(selection ? platform::FileURL::lastPathComponent(*selection) : QString());
}

QString LocationHeader::title() const
{
    return m_title->text();
}

std::optional<QString> LocationHeader::selectionName() const
{
    // isHidden() tells whether the label itself was hidden, not whether it is on screen. The name
    // is therefore reported even while the header or its window is not shown.
    if (m_selection->isHidden())
        return std::nullopt;
    return m_selection->text();
}

void LocationHeader::updateSymbols()
{
    // The pixmaps are drawn for the header's device pixel ratio, so that they stay sharp on dense
    // screens.
    const qreal ratio = devicePixelRatioF();
    m_icon->setPixmap(
            SymbolImage::pixmap(m_symbol, kSymbolSize, WindowColors::secondary(palette()), ratio));
    m_chevron->setPixmap(SymbolImage::pixmap(QStringLiteral("chevron.right"), kChevronSize,
                                             WindowColors::tertiary(palette()), ratio));
}

void LocationHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A pixmap keeps the colour it was drawn with and does not follow the palette by itself.
    if (event->type() == QEvent::PaletteChange)
        updateSymbols();
}
