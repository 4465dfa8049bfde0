#include "PreferencesTabSelection.h"

PreferencesTabSelection &PreferencesTabSelection::shared()
{
    static auto *const selection = new PreferencesTabSelection;
    return *selection;
}

void PreferencesTabSelection::setCurrent(PreferencesTab tab)
{
    m_current = tab;
    Q_EMIT currentChanged(tab);
}
