/*
 * Keeps a title area, one browser and the toast overlay stacked in a single widget that follows
 * the popover and mini settings. Setting changes only invalidate m_evaluation; evaluate() later
 * compares the settings with m_showingPopoverMode and m_showingMini and rebuilds just the part
 * that differs. showTop() and showContent() replace their widgets and call layOut(), which places
 * everything by hand. During an animated swap m_departing holds the old browser until
 * endCrossFade() deletes it.
 */
#include "RootView.h"

#include "AppSettings.h"
#include "BrowserState.h"
#include "QuickLookCoordinator.h"
#include "SymbolImage.h"
#include "ToastCenter.h"
#include "ToastOverlay.h"
#include "WindowColors.h"
#include "core/ClockAnimation.h"
#include "views/Evaluation.h"
#include "windows/Fonts.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>

namespace {

constexpr int kHeadlineIconSide = 16;

// A factory that is empty or returns null still yields a widget, so m_content is set after a swap.
// setParent() hides a widget, so callers must show the result.
QWidget *orPlaceholder(QWidget *made, QWidget *parent)
{
    if (made) {
        made->setParent(parent);
        return made;
    }
    return new QWidget(parent);
}

// Reuses the widget's effect on later animation ticks; setGraphicsEffect() hands a new one to the
// widget, which deletes it. A null widget is skipped because the departing one may already be
// gone.
void setOpacity(QWidget *widget, qreal opacity)
{
    if (!widget)
        return;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

// The state, watcher and settings are kept by reference and must outlive the view; the services
// are copied.
RootView::RootView(BrowserState &state, DirectoryWatcher &watcher, AppSettings &settings,
                   const ShellServices &services, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_watcher(watcher)
    , m_settings(settings)
    , m_services(services)
{
    setAutoFillBackground(true);
    m_evaluation = std::make_unique<Evaluation>(this, [this] { evaluate(); });
    m_crossFade = std::make_unique<platform::ClockAnimation>(
            [this](qreal value) {
                setOpacity(m_content, value);
                setOpacity(m_departing, 1 - value);
            },
            platform::ClockAnimation::Curve::easeInOut);
    // Both calls below end in layOut(), which uses the overlay unchecked, and showContent() asks
    // m_crossFade, so these objects must exist first.
    m_toastOverlay = new ToastOverlay(ToastCenter::shared(), this);

    showTop(m_settings.popoverMode());
    showContent(m_settings.miniMode(), false);
    // What is shown follows the settings when the view is next evaluated.
    connect(&m_settings, &AppSettings::popoverModeChanged, this,
            [this] { m_evaluation->invalidate(); });
    connect(&m_settings, &AppSettings::miniModeChanged, this,
            [this] { m_evaluation->invalidate(); });
}

// Defined here because the unique_ptr members need the complete Evaluation and ClockAnimation
// types, which the header only declares.
RootView::~RootView() = default;

bool RootView::isCrossFading() const
{
    return m_crossFade->isRunning();
}

int RootView::evaluationCount() const
{
    return m_evaluation->count();
}

void RootView::evaluate()
{
    const bool popoverMode = m_settings.popoverMode();
    if (popoverMode != m_showingPopoverMode)
        showTop(popoverMode);
    const bool mini = m_settings.miniMode();
    if (mini != m_showingMini)
        showContent(mini, !popoverMode);
}

void RootView::showTop(bool popoverMode)
{
    m_showingPopoverMode = popoverMode;
    // The members are QPointers, so deletion leaves both null and layOut() can tell the mode from
    // which one exists.
    delete m_titleRow;
    delete m_strip;
    if (popoverMode) {
        m_titleRow = makeTitleRow();
        m_titleRow->show();
    } else {
        m_strip = new QWidget(this);
        m_strip->setObjectName(QStringLiteral("RootViewStrip"));
        m_strip->setAutoFillBackground(true);
        m_strip->show();
    }
    layOut();
}

QWidget *RootView::makeTitleRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("RootViewTitleRow"));
    row->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kTitleLeadingInset, kTitleTopInset, 0, 0);
    layout->setSpacing(kTitleSpacing);

    const QFont headline = platform::Fonts::sized(font(), kHeadlineSize, QFont::Bold);
    auto *symbol = new QLabel(row);
    symbol->setObjectName(QStringLiteral("RootViewTitleSymbol"));
    symbol->setPixmap(SymbolImage::pixmap(QStringLiteral("folder"), kHeadlineIconSide,
                                          WindowColors::accent(palette()), devicePixelRatioF()));
    auto *title = new QLabel(tr("Quaddle"), row);
    title->setObjectName(QStringLiteral("RootViewTitle"));
    title->setFont(headline);
    layout->addWidget(symbol);
    layout->addWidget(title);
    layout->addStretch(1);
    if (m_services.makeTitlebarMenu) {
        if (QWidget *menu = m_services.makeTitlebarMenu())
            layout->addWidget(menu);
    }
    return row;
}

void RootView::showContent(bool mini, bool animated)
{
    m_showingMini = mini;
    // A swap during a cross-fade ends it first: only two browsers at a time.
    if (m_crossFade->isRunning()) {
        m_crossFade->stop();
        // The earlier departing browser must be deleted before m_departing is reused, or it would
        // stay on as a child of this view.
        endCrossFade();
    }
    const ShellServices::BrowserFactory &make
            = mini ? m_services.makeMiniBrowser : m_services.makeFullBrowser;
    QWidget *incoming = orPlaceholder(make ? make(m_state, m_watcher) : nullptr, this);
    QWidget *outgoing = m_content;
    m_content = incoming;
    if (animated && outgoing && isVisible()) {
        m_departing = outgoing;
        setOpacity(incoming, 0);
        layOut();
        incoming->show();
        m_crossFade->start(0, 1, kCrossFadeDuration, [this] { endCrossFade(); });
        return;
    }
    delete outgoing;
    layOut();
    incoming->show();
}

void RootView::endCrossFade()
{
    delete m_departing;
    // An opacity effect draws the browser through an offscreen picture;
    // once it is whole it draws itself again.
    if (m_content)
        m_content->setGraphicsEffect(nullptr);
    layOut();
}

void RootView::layOut()
{
    const int top = m_titleRow ? kTitleRowHeight : kStripHeight;
    if (m_titleRow)
        m_titleRow->setGeometry(0, 0, width(), kTitleRowHeight);
    if (m_strip)
        m_strip->setGeometry(0, 0, width(), kStripHeight);
    // In popover mode a view 431 high leaves 431 - 31 = 400 for the browser; one only 20 high
    // gives 0 instead of -11.
    const QRect contentRect(0, top, width(), std::max(0, height() - top));
    for (QWidget *browser : { m_content.data(), m_departing.data() }) {
        if (browser)
            browser->setGeometry(contentRect);
    }
    // Stacking from back to front is departing browser, incoming browser, toasts; the raise comes
    // last to keep the toasts over a newly made browser.
    if (m_departing)
        m_departing->stackUnder(m_content);
    m_toastOverlay->setGeometry(rect());
    m_toastOverlay->raise();
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QuickLookCoordinator::shared().attach(m_state);
    m_evaluation->flush();
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}
