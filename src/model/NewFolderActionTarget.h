#pragma once

#include <QObject>
#include <QUrl>

/// The target of a "New Folder" menu item: keeps the folder until the item is
/// chosen. Made only by NewFolderCoordinator::menuItem(), parented to its
/// action, so it lives exactly as long as the item.
class NewFolderActionTarget : public QObject
{
    Q_OBJECT

public:
    NewFolderActionTarget(const QUrl &folder, QObject *parent);

    const QUrl &folder() const { return m_folder; }

    /// Asks the shared coordinator for a new folder in the folder.
    void fire();

private:
    QUrl m_folder;
};
