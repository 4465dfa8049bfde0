#pragma once

#include "desktop/Shortcuts.h"

/// The one global shortcut: `togglePicker`, which opens or closes the
/// browser from any application. Its default is Control-Option-Command-P,
/// here Ctrl+Alt+Super+P.
class GlobalShortcutName
{
public:
    static inline const QString togglePickerName = QStringLiteral("togglePicker");
    /// Control, Option and Command together.
    static constexpr quint64 togglePickerModifiers = 0x1C0000;

    /// The name with its default, made once on first use.
    static const platform::Shortcuts::Name &togglePicker();
};
