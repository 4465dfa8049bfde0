/*
 * Maps each preferences tab to its identifier, title and symbol name, and an identifier back to
 * its tab. allCases() sets the order that the toolbar's items and the view's pages follow.
 */
#include "PreferencesTab.h"

namespace PreferencesTabs {

QString rawValue(PreferencesTab tab)
{
    switch (tab) {
    case PreferencesTab::general:
        return QStringLiteral("general");
    case PreferencesTab::appearance:
        return QStringLiteral("appearance");
    case PreferencesTab::advanced:
        return QStringLiteral("advanced");
    }
    return {};
}

// Matches the whole identifier with regard to case: "general" gives a tab, while "General" or an
// empty string gives none.
std::optional<PreferencesTab> fromRawValue(const QString &raw)
{
    for (PreferencesTab tab : allCases()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

// PreferencesView uses a tab's position here as its page index, so a new order needs its pages
// added in that order too.
QList<PreferencesTab> allCases()
{
    return { PreferencesTab::general, PreferencesTab::appearance, PreferencesTab::advanced };
}

QString title(PreferencesTab tab)
{
    switch (tab) {
    case PreferencesTab::general:
        return QStringLiteral("General");
    case PreferencesTab::appearance:
        return QStringLiteral("Appearance");
    case PreferencesTab::advanced:
        return QStringLiteral("Advanced");
    }
    return {};
}

QString symbol(PreferencesTab tab)
{
    switch (tab) {
    case PreferencesTab::general:
        return QStringLiteral("gearshape");
    case PreferencesTab::appearance:
        return QStringLiteral("macwindow");
    case PreferencesTab::advanced:
        return QStringLiteral("wrench.and.screwdriver");
    }
    return {};
}

} // namespace PreferencesTabs
