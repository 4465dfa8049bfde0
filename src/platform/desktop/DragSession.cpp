#include "desktop/DragSession.h"

#include "core/ScopedOverride.h"

#include <QCoreApplication>
#include <QDrag>

namespace platform {

Qt::DropAction DragSession::run(const Request &request)
{
    if (auto *stand = OverrideSlot<Override>::current())
        return stand->run(request);
    // Qt deletes the drag object itself once the drag is over. The
    // application holds it meanwhile, not the source: under X the source may
    // be destroyed while the drag runs (a listing rebuilt under the pointer),
    // and the toolkit still uses the drag object then.
    auto *drag = new QDrag(request.source);
    drag->setParent(QCoreApplication::instance());
    drag->setMimeData(request.data);
    drag->setPixmap(request.image);
    drag->setHotSpot(request.hotSpot);
    return drag->exec(request.offered);
}

} // namespace platform
