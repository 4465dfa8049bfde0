#pragma once

#include "net/UpdaterController.h"

/// The one owner of the software-update component: made at launch, which
/// starts the component, and asked to check for updates by the title-bar
/// menu and the status item's menu alike.
class Updater final
{
public:
    static Updater &shared();

    platform::UpdaterController &controller() { return m_controller; }
    /// The component's check-for-updates action; its answer is the
    /// component's own dialog.
    void checkForUpdates();

private:
    Updater();

    platform::UpdaterController m_controller;
};
