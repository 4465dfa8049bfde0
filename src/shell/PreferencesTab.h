#pragma once

#include <QList>
#include <QString>

#include <optional>

/// The tabs of the preferences window, in their order.
enum class PreferencesTab { general, appearance, advanced };

namespace PreferencesTabs {

/// "general", "appearance", "advanced": also the toolbar items' identifiers.
QString rawValue(PreferencesTab tab);
std::optional<PreferencesTab> fromRawValue(const QString &raw);
QList<PreferencesTab> allCases();

/// "General", "Appearance", "Advanced".
QString title(PreferencesTab tab);
/// The symbol of the tab's toolbar item.
QString symbol(PreferencesTab tab);

} // namespace PreferencesTabs
