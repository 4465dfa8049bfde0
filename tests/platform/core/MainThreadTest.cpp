#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "settings/UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace platform;

namespace {

struct EntryPoint
{
    const char *name;
    std::function<void()> call;
};

void onAnotherThread(const std::function<void()> &call)
{
    std::thread(call).join();
}

class MainThreadDeathTest : public testing::TestWithParam<EntryPoint>
{};

} // namespace

TEST_P(MainThreadDeathTest, RunsOnTheMainThreadAndStopsADebugBuildFromAnother)
{
    GetParam().call();
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(onAnotherThread(GetParam().call), "runs on the main thread only");
#endif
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
            return std::string(info.param.name);
        });
