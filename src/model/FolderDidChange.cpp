/*
 * Posts a changed folder, wrapped in a QVariant, on the default notification center under a name
 * that is built once.
 */
#include "FolderDidChange.h"

#include "core/NotificationCenter.h"

const QString &quaddleFolderDidChange()
{
    static const QString name = QStringLiteral("com.quaddle.folderDidChange");
    return name;
}

void postFolderDidChange(const QUrl &folder)
{
    platform::NotificationCenter::defaultCenter().post(quaddleFolderDidChange(),
                                                       QVariant::fromValue(folder));
}
