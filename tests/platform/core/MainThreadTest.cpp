/*
 * Checks that calls meant for the main thread hold to it. A table of named calls goes through a
 * parameterized test, which hands each one to expectMainThreadOnly(). To cover another call, add a
 * row to the table.
 */
#include "MainThreadDeath.h"
#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "settings/UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

struct EntryPoint
{
    const char *name;
    std::function<void()> call;
};

// GoogleTest runs suites whose name ends in DeathTest before the others, so keep that ending when
// renaming.
class MainThreadDeathTest : public testing::TestWithParam<EntryPoint>
{};

} // namespace

TEST_P(MainThreadDeathTest, RunsOnTheMainThreadAndStopsADebugBuildFromAnother)
{
    expectMainThreadOnly(GetParam().call);
}

INSTANTIATE_TEST_SUITE_P(
        Platform, MainThreadDeathTest,
        testing::Values(
                EntryPoint{ "asyncAfter", [] { MainQueue::asyncAfter(Duration(60'000), [] {}); } },
                EntryPoint{ "now", [] { static_cast<void>(MainQueue::now()); } },
                EntryPoint{ "currentDate", [] { static_cast<void>(MainQueue::currentDate()); } },
                EntryPoint{ "post",
                            [] { NotificationCenter::defaultCenter().post(QStringLiteral("n")); } },
                EntryPoint{ "addObserver",
                            [] {
                                // The token goes out of scope at the end of the call and takes the
                                // observer with it, so nothing stays behind in the shared center.
                                const auto token = NotificationCenter::defaultCenter().addObserver(
                                        QStringLiteral("n"), [](const Notification &) {});
                            } },
                EntryPoint{
                        "userDefaultsSet",
                        [] { EXPECT_TRUE(UserDefaults::standard().set(QStringLiteral("k"), 1)); } },
                EntryPoint{ "userDefaultsRemove",
                            [] {
                                EXPECT_TRUE(UserDefaults::standard().remove(QStringLiteral("k")));
                            } }),
        [](const testing::TestParamInfo<EntryPoint> &info) {
            // The name becomes the end of the test's name, so it has to be unique in the table and
            // made of letters, digits and underscores only.
            return std::string(info.param.name);
        });
