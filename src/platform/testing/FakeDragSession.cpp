/*
 * Copies what a drag request carries into a record, then lets the hook act as the drop target.
 */
#include "testing/FakeDragSession.h"

#include <memory>

namespace platform {

Qt::DropAction FakeDragSession::run(const DragSession::Request &request)
{
    // Takes ownership: the data is freed on return, so the record holds copies.
    std::unique_ptr<QMimeData> data(request.data);
    Drag drag;
    if (data) {
        drag.formats = data->formats();
        for (const QString &format : drag.formats)
            drag.data.insert(format, data->data(format));
        drag.urls = data->urls();
    }
    drag.image = request.image;
    drag.hotSpot = request.hotSpot;
    drag.offered = request.offered;
    m_drags.push_back(drag);
    // Without data the drag is still recorded, but the hook is skipped.
    if (m_during && data)
        m_during(*data);
    return m_result;
}

} // namespace platform
