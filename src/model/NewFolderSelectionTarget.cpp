/*
 * Hands its folder and items, both fixed at construction, to the shared coordinator's selection
 * prompt when fired.
 */
#include "NewFolderSelectionTarget.h"

#include "NewFolderCoordinator.h"

NewFolderSelectionTarget::NewFolderSelectionTarget(const QUrl &folder, const QList<QUrl> &items,
                                                   QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_items(items)
{}

void NewFolderSelectionTarget::fire()
{
    NewFolderCoordinator::shared().promptWithSelection(m_folder, m_items);
}
