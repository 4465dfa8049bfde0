#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

/// The target of a "New Folder with Selection" menu item: keeps the folder
/// and the items until the item is chosen. Made only by
/// NewFolderCoordinator::selectionMenuItem(), parented to its action.
class NewFolderSelectionTarget : public QObject
{
    Q_OBJECT

public:
    NewFolderSelectionTarget(const QUrl &folder, const QList<QUrl> &items, QObject *parent);

    const QUrl &folder() const { return m_folder; }
    const QList<QUrl> &items() const { return m_items; }

    /// Asks the shared coordinator for a new folder that takes the items.
    void fire();

private:
    QUrl m_folder;
    QList<QUrl> m_items;
};
