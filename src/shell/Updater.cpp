#include "Updater.h"

Updater &Updater::shared()
{
    static Updater *const updater = new Updater;
    return *updater;
}

Updater::Updater()
    : m_controller(platform::UpdaterController::Configuration::built(), true)
{}

void Updater::checkForUpdates()
{
    m_controller.checkForUpdates();
}
