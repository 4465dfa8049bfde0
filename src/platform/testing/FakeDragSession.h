#pragma once

#include "core/ScopedOverride.h"
#include "desktop/DragSession.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

namespace platform {

/// Test double: while it lives, drags are recorded instead of run, and end
/// with the operation it is told. A hook runs "during" the drag, where a
/// test stands in for the drop target.
class FakeDragSession final : public DragSession::Override
{
public:
    struct Drag
    {
        QStringList formats;
        QMap<QString, QByteArray> data;
        QList<QUrl> urls;
        QPixmap image;
        QPoint hotSpot;
        Qt::DropActions offered;
    };

    explicit FakeDragSession(Qt::DropAction result = Qt::IgnoreAction)
        : m_result(result)
    {}

    void setResult(Qt::DropAction result) { m_result = result; }
    void setDuringDrag(std::function<void(const QMimeData &)> hook) { m_during = std::move(hook); }
    const std::vector<Drag> &drags() const { return m_drags; }

    Qt::DropAction run(const DragSession::Request &request) override;

private:
    Qt::DropAction m_result{ Qt::IgnoreAction };
    std::function<void(const QMimeData &)> m_during;
    std::vector<Drag> m_drags;
    ScopedOverride<DragSession::Override> m_override{ this };
};

} // namespace platform
