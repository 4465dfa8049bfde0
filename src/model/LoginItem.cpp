#include "LoginItem.h"

#include "desktop/Alert.h"

namespace LoginItem {

void setEnabled(bool enabled, platform::LoginItemService &service)
{
    using Status = platform::LoginItemService::Status;
    const auto status = service.status();
    std::optional<platform::LoginItemError> error;
    QString message;
    if (enabled) {
        if (status == Status::enabled)
            return;
        error = service.registerService();
        message = QStringLiteral("Couldn't enable Start at Login");
    } else {
        if (status != Status::enabled && status != Status::requiresApproval)
            return;
        error = service.unregisterService();
        message = QStringLiteral("Couldn't disable Start at Login");
    }
    if (!error)
        return;
    platform::Alert alert;
    alert.style = platform::Alert::Style::Warning;
    alert.message = message;
    alert.informativeText = error->description;
    alert.buttons = { QStringLiteral("OK") };
    alert.run();
}

} // namespace LoginItem
