/*
 * Builds a column of a warning row and two text-like buttons, all in the constructor. The footer
 * decides nothing itself: a click runs the callback it was given, and the owner does the work.
 */
#include "FullDiskAccessFooter.h"

#include "SidebarTexts.h"
#include "SymbolImage.h"
#include "WindowColors.h"
#include "windows/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looks like a line of text but stays a real button, so it keeps clicks and keyboard focus. The
// fixed size policy limits the clickable area to the title.
QPushButton *plainButton(const QString &title, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(platform::Fonts::sized(button->font(), FullDiskAccessFooter::kTextSize));
    button->setCursor(Qt::PointingHandCursor);
    // HexArgb writes the alpha along with the colour, so a translucent colour stays translucent in
    // the style sheet.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; "
                                         "text-align: left; }")
                                  .arg(colour.name(QColor::HexArgb)));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

FullDiskAccessFooter::FullDiskAccessFooter(std::function<void()> onOpenSettings,
                                           std::function<void()> onTurnOff, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    layout->setSpacing(kSpacing);

    auto *warningRow = new QHBoxLayout;
    warningRow->setSpacing(kWarningSpacing);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(SymbolImage::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 10,
                                          QColor(255, 149, 0), devicePixelRatioF()));
    m_warning = new QLabel(SidebarTexts::accessNeeded(), this);
    m_warning->setFont(platform::Fonts::sized(m_warning->font(), kTextSize, QFont::Medium));
    warningRow->addWidget(symbol);
    warningRow->addWidget(m_warning);
    warningRow->addStretch(1);
    layout->addLayout(warningRow);

    m_openSettings
            = plainButton(SidebarTexts::showBlockingItem(), WindowColors::accent(palette()), this);
    // Both callbacks must hold a function, since a click calls them without a check. With the
    // footer as context, the connection ends when the footer does.
    connect(m_openSettings, &QPushButton::clicked, this, std::move(onOpenSettings));
    // Without the alignment the layout would centre the fixed-width button in the column.
    layout->addWidget(m_openSettings, 0, Qt::AlignLeft);
    m_turnOff = plainButton(QStringLiteral("Turn off sync"), WindowColors::secondary(palette()),
                            this);
    connect(m_turnOff, &QPushButton::clicked, this, std::move(onTurnOff));
    layout->addWidget(m_turnOff, 0, Qt::AlignLeft);
}
