/*
 * Lays out a card of white text and controls on the accent colour. The constructor builds and
 * connects everything, and clicks go straight to the two callbacks: the banner neither hides
 * itself nor remembers a choice, so that is left to the caller. paintEvent() draws only the card,
 * and the child widgets paint themselves over it, kept inside by layout margins that include the
 * card's own inset.
 */
#include "SyncSuggestionBanner.h"

#include "SidebarTexts.h"
#include "SymbolImage.h"
#include "WindowColors.h"
#include "windows/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void paintWhite(QWidget *widget, qreal opacity = 1)
{
    // Labels draw their text in the palette's WindowText colour. The opacity becomes that colour's
    // alpha, so at 0.85 some of the accent shows through the letters.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, WindowColors::withAlpha(Qt::white, opacity));
    widget->setPalette(palette);
}

} // namespace

SyncSuggestionBanner::SyncSuggestionBanner(std::function<void()> onClose,
                                           std::function<void()> onEnable, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    // The sides and the bottom add the card's inset to the padding, 10 + 10 = 20. The top takes 10
    // alone, because the card reaches the widget's upper edge. These must change together with the
    // rectangle in paintEvent().
    outer->setContentsMargins(kOuterInset + kInnerInset, kInnerInset, kOuterInset + kInnerInset,
                              kOuterInset + kInnerInset);
    outer->setSpacing(kSpacing);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kSpacing);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(SymbolImage::pixmap(QStringLiteral("arrow.triangle.2.circlepath"), 11,
                                          Qt::white, devicePixelRatioF()));
    m_title = new QLabel(SidebarTexts::syncTitle(), this);
    m_title->setFont(platform::Fonts::sized(font(), 12, QFont::DemiBold));
    paintWhite(m_title);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIcon(
            SymbolImage::icon(QStringLiteral("xmark"), WindowColors::withAlpha(Qt::white, 0.75)));
    m_close->setIconSize(QSize(9, 9));
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; }"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    // The callback is moved into the connection, so the parameter must not be used after this. It
    // has to hold a function, since calling an empty std::function throws.
    connect(m_close, &QToolButton::clicked, this, std::move(onClose));
    titleRow->addWidget(symbol);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_close);
    outer->addLayout(titleRow);

    m_explanation = new QLabel(SidebarTexts::syncExplanation(), this);
    m_explanation->setWordWrap(true);
    m_explanation->setFont(platform::Fonts::sized(font(), 10.5));
    paintWhite(m_explanation, 0.85);
    outer->addWidget(m_explanation);

    m_enable = new QPushButton(QStringLiteral("Enable"), this);
    m_enable->setFlat(true);
    m_enable->setFont(platform::Fonts::sized(font(), 11, QFont::DemiBold));
    m_enable->setCursor(Qt::PointingHandCursor);
    // The first arg() fills %1 with the accent as #rrggbb, the second fills %2, giving a radius of
    // 5px.
    m_enable->setStyleSheet(
            QStringLiteral("QPushButton { background: white; color: %1; border: none; "
                           "border-radius: %2px; padding: 3px 10px; }")
                    .arg(WindowColors::accent(palette()).name())
                    .arg(kEnableCornerRadius));
    // The fixed policy and the left alignment keep the button at its own size instead of
    // stretching across the card.
    m_enable->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_enable, &QPushButton::clicked, this, std::move(onEnable));
    outer->addWidget(m_enable, 0, Qt::AlignLeft);
}

void SyncSuggestionBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A banner of 200 × 100 gets a card of 180 × 90 that starts at (10, 0).
    card.addRoundedRect(QRectF(rect()).adjusted(kOuterInset, 0, -kOuterInset, -kOuterInset),
                        kCornerRadius, kCornerRadius);
    painter.fillPath(card, WindowColors::accent(palette()));
}
