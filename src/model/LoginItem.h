#pragma once

#include "settings/LoginItemService.h"

/// Registers or unregisters the application as a login item.
namespace LoginItem {

/// Brings the login item to the wanted state. A failed change shows a
/// warning alert with the error and leaves everything else as it is.
void setEnabled(bool enabled,
                platform::LoginItemService &service = platform::LoginItemService::shared());

} // namespace LoginItem
