#pragma once

#include "dragdrop/DropRoute.h"
#include "dragdrop/TargetingFlag.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class DropHighlight;
class RawDropNSView;

/// Makes a whole listing a drop target for one folder: an accent ring while
/// a drag is over it, and drops handed to the import routine. Attached to
/// the listing's widget, whose child it becomes.
class FileDropModifier : public QObject
{
    Q_OBJECT

public:
    /// With an external flag given, the modifier reads and writes that one
    /// (the listing's, which its spring-loaded rows also set) instead of its
    /// own.
    FileDropModifier(QWidget *target, const QUrl &destination,
                     TargetingFlag *externalTargeting = nullptr);
    ~FileDropModifier() override;

    const QUrl &destination() const { return m_destination; }
    void setDestination(const QUrl &destination) { m_destination = destination; }

    /// The flag in use: the external one when given, else the modifier's own.
    TargetingFlag &targeting();
    bool isTargeted() const
    {
        return m_externalTargeting ? m_externalTargeting->value() : m_localTargeting.value();
    }

    void setRouteDrop(DropRoute route) { m_routeDrop = std::move(route); }
    DropHighlight *highlight() const { return m_highlight; }

    /// Whether drops may land in the URL: only folders (a directory path,
    /// ending in "/"), and never the application's own "quaddle:" places.
    static bool isTarget(const QUrl &url);

private:
    void enter();
    void exit();
    bool drop(const QMimeData *data);
    void showTargeting(bool targeted);

    QUrl m_destination;
    QPointer<TargetingFlag> m_externalTargeting;
    TargetingFlag m_localTargeting;
    DropRoute m_routeDrop{ importDropRoute() };
    RawDropNSView *m_dropView{ nullptr };
    DropHighlight *m_highlight{ nullptr };
};
