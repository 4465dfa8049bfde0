#include "dragdrop/SpringLoadModifier.h"

#include "BrowserState.h"
#include "SmartFolders.h"
#include "dragdrop/DropHighlight.h"
#include "dragdrop/FileDropModifier.h"
#include "dragdrop/RawDropNSView.h"

SpringLoadModifier::SpringLoadModifier(QWidget *target, const QUrl &folder,
                                       TargetingFlag *parentTargeting, bool singleStage,
                                       std::function<void()> onOpen)
    : QObject(target)
    , m_folder(folder)
    , m_parentTargeting(parentTargeting)
    , m_singleStage(singleStage)
    , m_onOpen(std::move(onOpen))
    , m_dropView(new RawDropNSView(target))
    , m_highlight(new DropHighlight(target))
{
    m_dropView->onEnter = [this](const QMimeData *) { enter(); };
    m_dropView->onExit = [this] { exit(); };
    m_dropView->onPerformDrop = [this](const QMimeData *data) { return drop(data); };
}

SpringLoadModifier::~SpringLoadModifier()
{
    // The pending stages call back into this object; the blinks check for
    // it themselves.
    cancelPending();
    // Both belong to the target, which may outlive this modifier, and the
    // drop view calls back into it; they go with it.
    delete m_dropView;
    delete m_highlight;
}

qreal SpringLoadModifier::ringOpacity() const
{
    if (m_stage == Stage::idle)
        return 0.0;
    return m_blinking ? 0.2 : 1.0;
}

qreal SpringLoadModifier::fillOpacity() const
{
    if (m_stage == Stage::selected)
        return 0.15;
    if (m_hovering)
        return m_blinking ? 0.02 : 0.08;
    return 0.0;
}

void SpringLoadModifier::enter()
{
    if (!FileDropModifier::isTarget(m_folder))
        return;
    ++m_session;
    setParentTargeting(true);
    startStage1();
}

void SpringLoadModifier::exit()
{
    setParentTargeting(false);
    reset();
}

bool SpringLoadModifier::drop(const QMimeData *data)
{
    setParentTargeting(false);
    // Before the dwell the row counts as part of the listing around it, so
    // the drop lands in the browser's current location. That location is
    // taken as it stands, with or without a trailing slash; only a place
    // that is no folder at all (Recents) refuses it.
    const bool sprung = m_hovering || m_stage == Stage::selected;
    const QUrl into = sprung ? m_folder : BrowserState::shared().currentURL();
    reset();
    if (!FileDropModifier::isTarget(m_folder) || SmartFolders::isSmartFolder(into) || !m_routeDrop)
        return false;
    const DropRoute route = m_routeDrop;
    return route(data, into);
}

void SpringLoadModifier::startStage1()
{
    cancelPending();
    m_stage1Token = platform::WorkItem::make([this] { dwellElapsed(); });
    platform::MainQueue::asyncAfter(kDwell, m_stage1Token);
}

void SpringLoadModifier::dwellElapsed()
{
    m_hovering = true;
    if (m_singleStage) {
        changed();
        const int pass = m_session;
        blink([this, pass] { openIfStillPass(pass); });
        return;
    }
    m_stage = Stage::selected;
    changed();
    startStage2();
}

void SpringLoadModifier::startStage2()
{
    m_stage2Token = platform::WorkItem::make([this] {
        const int pass = m_session;
        blink([this, pass] { blink([this, pass] { openIfStillPass(pass); }); });
    });
    platform::MainQueue::asyncAfter(kSecondStage, m_stage2Token);
}

void SpringLoadModifier::blink(std::function<void()> then)
{
    // Plain delayed blocks, not work items: a reset does not stop them, the
    // pass check at the end does.
    m_blinking = true;
    changed(true);
    QPointer<SpringLoadModifier> self(this);
    platform::MainQueue::asyncAfter(kBlinkStep, [self, then = std::move(then)] {
        if (!self)
            return;
        self->m_blinking = false;
        self->changed(true);
        platform::MainQueue::asyncAfter(kBlinkStep, [self, then] {
            if (self)
                then();
        });
    });
}

void SpringLoadModifier::openIfStillPass(int pass)
{
    if (m_session != pass)
        return;
    // Opening usually rebuilds the listing this row belongs to.
    QPointer<SpringLoadModifier> self(this);
    const std::function<void()> open = m_onOpen;
    if (open)
        open();
    if (self)
        self->reset();
}

void SpringLoadModifier::reset()
{
    cancelPending();
    ++m_session;
    m_stage = Stage::idle;
    m_blinking = false;
    m_hovering = false;
    changed();
}

void SpringLoadModifier::cancelPending()
{
    for (platform::WorkItemRef *token : { &m_stage1Token, &m_stage2Token }) {
        if (*token)
            (*token)->cancel();
        token->reset();
    }
}

void SpringLoadModifier::setParentTargeting(bool value)
{
    if (m_parentTargeting)
        m_parentTargeting->setValue(value);
}

void SpringLoadModifier::changed(bool animated)
{
    m_highlight->setOpacities(ringOpacity(), fillOpacity(),
                              animated ? kBlinkAnimation : platform::Duration::zero());
    Q_EMIT stateChanged();
}

SpringLoadModifier *springLoadable(QWidget *target, const QUrl &folder,
                                   TargetingFlag *parentTargeting, bool singleStage,
                                   std::function<void()> onOpen)
{
    return new SpringLoadModifier(target, folder, parentTargeting, singleStage, std::move(onOpen));
}
