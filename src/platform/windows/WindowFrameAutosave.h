#pragma once

#include "core/WorkItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace platform {

class UserDefaults;

/// Keeps a window's frame in the user defaults under its autosave name, as
/// the window is moved and resized, and puts the window back at it when it
/// is made again. A frame saved on a screen that is gone is brought back
/// onto one that still exists.
class WindowFrameAutosave : public QObject
{
public:
    /// How long after the last move or resize the frame is written, so
    /// that a drag does not write on every step. Hiding writes at once.
    static constexpr int kSaveDelayMs = 500;
    /// The strip along a frame's top that must lie on a screen for the
    /// window to be reachable there: its title row.
    static constexpr int kTitleStripHeight = 28;
    /// How much of that strip must lie on a screen, at the least.
    static constexpr int kReachableWidth = 64;

    WindowFrameAutosave(QWidget *window, QString name, UserDefaults &defaults);
    ~WindowFrameAutosave() override;

    static QString userDefaultsKey(const QString &name);

    /// Moves the window to its saved frame, brought onto a screen; false
    /// when no frame is saved.
    bool restore();
    /// The saved frame, as it was saved; none when there is none.
    std::optional<QRect> savedFrame() const;
    /// Writes the window's frame now.
    void save();

    /// The frame as restoring it on screens of these available areas puts
    /// it: unchanged while its title strip lies on one of them, else moved
    /// (and made smaller where it must) onto the area it overlaps most, or
    /// onto the first area (the primary screen's) when it overlaps none.
    static QRect ontoScreens(const QRect &frame, const QList<QRect> &areas);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleSave();

    QPointer<QWidget> m_window;
    QString m_name;
    UserDefaults &m_defaults;
    WorkItemRef m_pendingSave;
    bool m_restoring{ false };
};

} // namespace platform
