/*
 * Keeps a window's geometry in the user defaults under a name and puts it back on request. An
 * event filter on the window turns moves and resizes into one delayed save, held in m_pendingSave;
 * hiding the window or destroying this object writes a waiting save at once. restore() first fits
 * the stored frame to the present screens, and m_restoring keeps the filter from reacting
 * meanwhile.
 */
#include "windows/WindowFrameAutosave.h"

#include "core/Log.h"
#include "core/MainQueue.h"
#include "settings/UserDefaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>

#include <algorithm>

namespace platform {

namespace {

const QString xKey = QStringLiteral("x");
const QString yKey = QStringLiteral("y");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");

qint64 area(const QRect &rect)
{
    // Disjoint rectangles intersect to an invalid one, counted as 0. The cast comes before the
    // multiplication so that it is done in 64 bits.
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

// The primary screen goes first because ontoScreens falls back on the front of the list.
QList<QRect> screenAreas()
{
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

} // namespace

WindowFrameAutosave::WindowFrameAutosave(QWidget *window, QString name, UserDefaults &defaults)
    : m_window(window)
    , m_name(std::move(name))
    , m_defaults(defaults)
{
    window->installEventFilter(this);
}

WindowFrameAutosave::~WindowFrameAutosave()
{
    // The waiting item captures this, so it must be cancelled before the object goes.
    if (m_pendingSave) {
        m_pendingSave->cancel();
        save();
    }
}

QString WindowFrameAutosave::userDefaultsKey(const QString &name)
{
    return QStringLiteral("windowFrame ") + name;
}

std::optional<QRect> WindowFrameAutosave::savedFrame() const
{
    const auto stored = m_defaults.dictionaryForKey(userDefaultsKey(m_name));
    if (!stored)
        return std::nullopt;
    bool ok[4]{};
    const QRect frame(stored->value(xKey).toInt(&ok[0]), stored->value(yKey).toInt(&ok[1]),
                      stored->value(widthKey).toInt(&ok[2]),
                      stored->value(heightKey).toInt(&ok[3]));
    // A missing or non-numeric value fails its toInt, and an empty frame is no use to a window;
    // either counts as nothing saved.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || frame.isEmpty())
        return std::nullopt;
    return frame;
}

bool WindowFrameAutosave::restore()
{
    const std::optional<QRect> saved = savedFrame();
    if (!saved || !m_window)
        return false;
    QRect frame = ontoScreens(*saved, screenAreas());
    // The maximum is applied last. The window's limits can make the frame larger again than
    // ontoScreens left it.
    frame.setSize(
            frame.size().expandedTo(m_window->minimumSize()).boundedTo(m_window->maximumSize()));
    m_restoring = true;
    m_window->setGeometry(frame);
    m_restoring = false;
    return true;
}

void WindowFrameAutosave::save()
{
    if (m_pendingSave) {
        m_pendingSave->cancel();
        m_pendingSave.reset();
    }
    if (!m_window)
        return;
    const QRect frame = m_window->geometry();
    const Status saved
            = m_defaults.set(userDefaultsKey(m_name), QVariantMap{ { xKey, frame.x() },
                                                                   { yKey, frame.y() },
                                                                   { widthKey, frame.width() },
                                                                   { heightKey, frame.height() } });
    if (!saved)
        log(QStringLiteral("[Quaddle] saving the frame of %1 failed: %2")
                    .arg(m_name, saved.error()));
}

// A frame whose title strip can still be reached on one screen is returned unchanged, even if the
// rest hangs off. Otherwise it moves to the screen it overlaps most: 800 by 600 at (3000, 200),
// with only a 1920 by 1080 screen at the origin, goes to (1120, 200).
QRect WindowFrameAutosave::ontoScreens(const QRect &frame, const QList<QRect> &areas)
{
    if (areas.isEmpty())
        return frame;
    const QRect strip(frame.left(), frame.top(), frame.width(), kTitleStripHeight);
    // A window narrower than the required width needs only its whole width on the screen.
    const int reachable = std::min(kReachableWidth, frame.width());
    for (const QRect &screen : areas) {
        const QRect onScreen = strip.intersected(screen);
        if (onScreen.width() >= reachable && onScreen.height() == strip.height())
            return frame;
    }
    QRect target = areas.front();
    qint64 best = 0;
    for (const QRect &screen : areas) {
        const qint64 overlap = area(frame.intersected(screen));
        // Strictly greater, so the earlier screen wins a tie and the first one stays when nothing
        // overlaps.
        if (overlap > best) {
            best = overlap;
            target = screen;
        }
    }
    // Cutting the size to the screen first keeps each clamp's upper bound from falling below its
    // lower one.
    const QSize size = frame.size().boundedTo(target.size());
    const int x
            = std::clamp(frame.x(), target.left(), target.left() + target.width() - size.width());
    const int y
            = std::clamp(frame.y(), target.top(), target.top() + target.height() - size.height());
    return QRect(QPoint(x, y), size);
}

bool WindowFrameAutosave::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || m_restoring)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // Geometry set while the window is hidden is not recorded.
        if (m_window->isVisible())
            scheduleSave();
        break;
    case QEvent::Hide:
        if (m_pendingSave)
            save();
        break;
    default:
        break;
    }
    return false;
}

void WindowFrameAutosave::scheduleSave()
{
    // Each further move restarts the delay, so a drag ends in one write instead of many.
    if (m_pendingSave)
        m_pendingSave->cancel();
    m_pendingSave = WorkItem::make([this] {
        // Cleared first, so that save() does not try to cancel the item now running.
        m_pendingSave.reset();
        save();
    });
    MainQueue::asyncAfter(Duration(kSaveDelayMs), m_pendingSave);
}

} // namespace platform
