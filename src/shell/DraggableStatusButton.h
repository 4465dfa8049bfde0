#pragma once

#include <QObject>
#include <QString>

class QMimeData;

namespace platform {
class StatusItem;
}

/// Turns drags over the status item into a reason to show the browser: a
/// drag whose data holds URLs or an image posts statusItemFileDragEntered()
/// on the default notification center (no object), so that the user can
/// drop into a folder of the browser. The icon itself takes no drop.
class DraggableStatusButton : public QObject
{
    Q_OBJECT

public:
    /// "Quaddle.statusItemFileDragEntered".
    static const QString &statusItemFileDragEntered();

    explicit DraggableStatusButton(platform::StatusItem &item, QObject *parent = nullptr);

    /// Whether the drag's data can give URLs (files or links) or an image.
    static bool carriesURLsOrImages(const QMimeData &data);
};
