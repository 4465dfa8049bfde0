/*
 * Filters the status item's drag-entered signal and posts a notification when the data qualifies;
 * it stores nothing, so each entering drag is judged on its own.
 */
#include "DraggableStatusButton.h"

#include "core/NotificationCenter.h"
#include "desktop/StatusItem.h"

#include <QMimeData>

const QString &DraggableStatusButton::statusItemFileDragEntered()
{
    static const QString name = QStringLiteral("Quaddle.statusItemFileDragEntered");
    return name;
}

DraggableStatusButton::DraggableStatusButton(platform::StatusItem &item, QObject *parent)
    : QObject(parent)
{
    // With this as context object, the connection ends when either side is destroyed.
    connect(&item, &platform::StatusItem::dragEntered, this, [](const QMimeData &data) {
        if (carriesURLsOrImages(data))
            platform::NotificationCenter::defaultCenter().post(statusItemFileDragEntered());
    });
}

bool DraggableStatusButton::carriesURLsOrImages(const QMimeData &data)
{
    if (data.hasUrls() || data.hasImage())
        return true;
    // Image bytes of any format, also those Qt would not decode itself.
    const QStringList formats = data.formats();
    // A drag offering only "image/x-foo" passes here, one offering only "text/plain" does not.
    return std::any_of(formats.begin(), formats.end(), [](const QString &format) {
        return format.startsWith(QStringLiteral("image/"));
    });
}
