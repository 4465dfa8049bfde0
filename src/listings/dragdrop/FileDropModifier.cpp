/*
 * Joins a drop view, a targeting flag and a highlight into one drop target for a folder. Drag
 * callbacks only set the flag, and the flag's change signal drives the ring, so another writer of
 * a shared flag lights it too.
 */
#include "dragdrop/FileDropModifier.h"

#include "SmartFolders.h"
#include "dragdrop/DropHighlight.h"
#include "dragdrop/RawDropNSView.h"

FileDropModifier::FileDropModifier(QWidget *target, const QUrl &destination,
                                   TargetingFlag *externalTargeting)
    : QObject(target)
    , m_destination(destination)
    , m_externalTargeting(externalTargeting)
    , m_dropView(new RawDropNSView(target))
    , m_highlight(new DropHighlight(target))
{
    m_dropView->onEnter = [this](const QMimeData *) { enter(); };
    m_dropView->onExit = [this] { exit(); };
    m_dropView->onPerformDrop = [this](const QMimeData *data) { return drop(data); };
    connect(&targeting(), &TargetingFlag::valueChanged, this, &FileDropModifier::showTargeting);
    // A shared flag may already be set, and no change signal would announce that.
    showTargeting(targeting().value());
}

FileDropModifier::~FileDropModifier()
{
    // Both belong to the target, which may outlive this modifier, and the
    // drop view calls back into it; they go with it.
    delete m_dropView;
    delete m_highlight;
}

TargetingFlag &FileDropModifier::targeting()
{
    return m_externalTargeting ? *m_externalTargeting : m_localTargeting;
}

bool FileDropModifier::isTarget(const QUrl &url)
{
    // Judged by the URL's text without looking at the disk: /a/b/ qualifies and /a/b does not.
    return !SmartFolders::isSmartFolder(url) && url.path().endsWith(QLatin1Char('/'));
}

void FileDropModifier::enter()
{
    if (isTarget(m_destination))
        targeting().setValue(true);
}

void FileDropModifier::exit()
{
    // Cleared without asking isTarget(), so the ring goes off even if the destination changed
    // during the drag.
    targeting().setValue(false);
}

bool FileDropModifier::drop(const QMimeData *data)
{
    // No exit follows a drop, so the ring goes off here.
    targeting().setValue(false);
    if (!isTarget(m_destination) || !m_routeDrop)
        return false;
    // The copy keeps the callable alive if setRouteDrop() replaces the member while it runs.
    const DropRoute route = m_routeDrop;
    return route(data, m_destination);
}

void FileDropModifier::showTargeting(bool targeted)
{
    m_highlight->setOpacities(targeted ? 1.0 : 0.0, 0.0);
}
