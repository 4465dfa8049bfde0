/*
 * Pairs the name string with its default in one function-local static shared by callers.
 */
#include "GlobalShortcutName.h"

const platform::Shortcuts::Name &GlobalShortcutName::togglePicker()
{
    static const platform::Shortcuts::Name name{
        togglePickerName, platform::Shortcut(platform::KeyCode::p, togglePickerModifiers)
    };
    return name;
}
