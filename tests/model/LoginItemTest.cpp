/*
 * Runs LoginItem::setEnabled against a fake service and checks what reaches that service and the
 * user. The parameterized cases pair a service status with the wanted setting and count the
 * register and unregister calls that follow. The last test makes both calls fail in turn and reads
 * the recorded alerts. An AlertRecorder is in place before each call, so warnings are captured as
 * data.
 */
#include "LoginItem.h"
#include "desktop/Alert.h"
#include "testing/AlertRecorder.h"
#include "testing/FakeLoginItemService.h"

#include <gtest/gtest.h>

using platform::FakeLoginItemService;
using Status = platform::LoginItemService::Status;

namespace {

// One row of the table: the status the service starts with, the setting asked for, and the exact
// number of calls expected of either kind.
struct LoginItemCase
{
    Status status;
    bool wanted;
    int registers;
    int unregisters;
};

class LoginItemTest : public testing::TestWithParam<LoginItemCase>
{};

TEST_P(LoginItemTest, ChangesTheServiceOnlyWhenItsStatusDiffers)
{
    const auto &c = GetParam();
    platform::AlertRecorder alerts;
    FakeLoginItemService service(c.status);
    LoginItem::setEnabled(c.wanted, service);
    EXPECT_EQ(service.registerCount(), c.registers);
    EXPECT_EQ(service.unregisterCount(), c.unregisters);
    EXPECT_TRUE(alerts.alerts().empty());
}

// Value 9 lies outside the statuses named here and behaves like notFound: enabling registers once,
// disabling does nothing. A login item awaiting approval counts as neither on nor off, so both
// directions make a call.
INSTANTIATE_TEST_SUITE_P(Statuses, LoginItemTest,
                         testing::Values(LoginItemCase{ Status::notRegistered, true, 1, 0 },
                                         LoginItemCase{ Status::enabled, true, 0, 0 },
                                         LoginItemCase{ Status::requiresApproval, true, 1, 0 },
                                         LoginItemCase{ Status::notFound, true, 1, 0 },
                                         LoginItemCase{ Status::notRegistered, false, 0, 0 },
                                         LoginItemCase{ Status::enabled, false, 0, 1 },
                                         LoginItemCase{ Status::requiresApproval, false, 0, 1 },
                                         LoginItemCase{ Status::notFound, false, 0, 0 },
                                         LoginItemCase{ static_cast<Status>(9), true, 1, 0 },
                                         LoginItemCase{ static_cast<Status>(9), false, 0, 0 }));

TEST(LoginItem, AFailedChangeShowsOneWarningWithTheError)
{
    platform::AlertRecorder alerts;
    FakeLoginItemService service(Status::notRegistered);
    service.setRegisterError(QStringLiteral("The operation couldn’t be completed."));
    LoginItem::setEnabled(true, service);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    const auto &alert = alerts.alerts().front();
    EXPECT_EQ(alert.style, platform::Alert::Style::Warning);
    EXPECT_EQ(alert.message, QStringLiteral("Couldn't enable Start at Login"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("The operation couldn’t be completed."));
    EXPECT_EQ(alert.buttons, QStringList{ QStringLiteral("OK") });
    EXPECT_EQ(service.registerCount(), 1) << "no retry";

    // Disabling calls the service only from a status such as enabled or requiresApproval, so the
    // status is changed before the second failure.
    service.setStatus(Status::requiresApproval);
    service.setUnregisterError(QStringLiteral("Not permitted."));
    LoginItem::setEnabled(false, service);
    ASSERT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(alerts.alerts().back().message, QStringLiteral("Couldn't disable Start at Login"));
    EXPECT_EQ(alerts.alerts().back().informativeText, QStringLiteral("Not permitted."));
    EXPECT_EQ(service.status(), Status::requiresApproval);
}

} // namespace
