/*
 * Asks the service for its status, calls it only when that differs from the wanted state, and
 * turns a failed call into an alert.
 */
#include "LoginItem.h"

#include "desktop/Alert.h"

namespace LoginItem {

void setEnabled(bool enabled, platform::LoginItemService &service)
{
    using Status = platform::LoginItemService::Status;
    const auto status = service.status();
    platform::Status outcome;
    QString message;
    if (enabled) {
        if (status == Status::enabled)
            return;
        outcome = service.registerService();
        message = QStringLiteral("Couldn't enable Start at Login");
    } else {
        // A registration that still awaits approval can be withdrawn, so it does not return early
        // here; when enabling, it does not count as enabled and registering is tried again.
        if (status != Status::enabled && status != Status::requiresApproval)
            return;
        outcome = service.unregisterService();
        message = QStringLiteral("Couldn't disable Start at Login");
    }
    if (outcome)
        return;
    platform::Alert alert;
    alert.style = platform::Alert::Style::Warning;
    alert.message = message;
    alert.informativeText = outcome.error();
    alert.buttons = { QStringLiteral("OK") };
    alert.run();
}

} // namespace LoginItem
