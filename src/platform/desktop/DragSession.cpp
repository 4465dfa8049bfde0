#include "desktop/DragSession.h"

#include <QCoreApplication>
#include <QDrag>

#include <memory>

namespace platform {

namespace {
FakeDragSession *g_fake = nullptr;
}

Qt::DropAction DragSession::run(const Request &request)
{
    if (g_fake)
        return g_fake->record(request);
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

FakeDragSession::FakeDragSession(Qt::DropAction result)
    : m_result(result)
    , m_previous(g_fake)
{
    g_fake = this;
}

FakeDragSession::~FakeDragSession()
{
    g_fake = m_previous;
}

Qt::DropAction FakeDragSession::record(const DragSession::Request &request)
{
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
    if (m_during && data)
        m_during(*data);
    return m_result;
}

} // namespace platform
