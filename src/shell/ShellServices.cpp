#include "ShellServices.h"

#include "desktop/Keyboard.h"
#include "events/KeyCode.h"

ShellServices ShellServices::standard()
{
    ShellServices services;
    services.togglePicker
            = { QStringLiteral("togglePicker"),
                platform::Shortcut(platform::KeyCode::p,
                                   platform::ModifierFlag::control | platform::ModifierFlag::option
                                           | platform::ModifierFlag::command) };
    return services;
}
