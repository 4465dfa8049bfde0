#pragma once

#include <QMimeData>
#include <QPixmap>
#include <QPoint>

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

    /// What runs drags in place of the desktop while one is installed with
    /// ScopedOverride<DragSession::Override>. It owns the request's data.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual Qt::DropAction run(const Request &request) = 0;
    };

    /// Under X this returns only when the drag has ended; the source object
    /// may have been destroyed meanwhile.
    static Qt::DropAction run(const Request &request);
};

} // namespace platform
