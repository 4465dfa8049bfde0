/*
 * Keeps the chosen tab and announces every choice, even of the tab already current.
 */
#include "PreferencesTabSelection.h"

#include "core/SharedInstance.h"

PreferencesTabSelection &PreferencesTabSelection::shared()
{
    return platform::SharedInstance<PreferencesTabSelection>::get(
            [] { return new PreferencesTabSelection; });
}

void PreferencesTabSelection::setCurrent(PreferencesTab tab)
{
    // Stored before the signal, because listeners read current().
    m_current = tab;
    Q_EMIT currentChanged(tab);
}
