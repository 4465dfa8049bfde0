/*
 * Makes the one updater the first time it is asked for and passes check requests to its
 * controller.
 */
#include "Updater.h"

#include "core/SharedInstance.h"

Updater &Updater::shared()
{
    return platform::SharedInstance<Updater>::get([] { return new Updater; });
}

Updater::Updater()
    : m_controller(platform::UpdaterController::Configuration::built(), true)
{}

void Updater::checkForUpdates()
{
    m_controller.checkForUpdates();
}
