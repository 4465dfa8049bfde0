/*
 * Hands the folder given at construction to the shared coordinator's prompt when fired.
 */
#include "NewFolderActionTarget.h"

#include "NewFolderCoordinator.h"

NewFolderActionTarget::NewFolderActionTarget(const QUrl &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{}

void NewFolderActionTarget::fire()
{
    NewFolderCoordinator::shared().prompt(m_folder);
}
