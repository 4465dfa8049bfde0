#pragma once

#include <QMap>
#include <QMimeData>
#include <QPixmap>
#include <QPoint>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

namespace platform {

/// Runs a drag started by this application: the pointer carries the image
/// until the user drops it. Returns the operation the drop target chose,
/// Qt::IgnoreAction when nothing took the drop.
class DragSession
{
public:
    struct Request
    {
        QObject *source{ nullptr };
        QMimeData *data{ nullptr }; ///< owned by the session once run
        QPixmap image;
        QPoint hotSpot; ///< where the pointer sits on the image
        Qt::DropActions offered;
    };

    /// Under X this returns only when the drag has ended; the source object
    /// may have been destroyed meanwhile.
    static Qt::DropAction run(const Request &request);
};

/// Test double: while it lives, drags are recorded instead of run, and end
/// with the operation it is told. A hook runs "during" the drag, where a
/// test stands in for the drop target.
class FakeDragSession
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

    explicit FakeDragSession(Qt::DropAction result = Qt::IgnoreAction);
    ~FakeDragSession();
    FakeDragSession(const FakeDragSession &) = delete;
    FakeDragSession &operator=(const FakeDragSession &) = delete;

    void setResult(Qt::DropAction result) { m_result = result; }
    void setDuringDrag(std::function<void(const QMimeData &)> hook) { m_during = std::move(hook); }
    const std::vector<Drag> &drags() const { return m_drags; }

    Qt::DropAction record(const DragSession::Request &request);

private:
    Qt::DropAction m_result{ Qt::IgnoreAction };
    std::function<void(const QMimeData &)> m_during;
    std::vector<Drag> m_drags;
    FakeDragSession *m_previous{ nullptr };
};

} // namespace platform
