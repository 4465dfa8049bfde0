#include "BrowserState.h"
#include "FavoritesStore.h"
#include "PathHistoryStore.h"
#include "RecentsStore.h"
#include "TestEnvironment.h"
#include "ThumbnailCache.h"
#include "ToastCenter.h"
#include "settings/UserDefaults.h"
#include "testing/FakeMetadataQuery.h"
#include "testing/FakeThumbnailGenerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

QUrl home()
{
    return QUrl::fromLocalFile(TestEnvironment::home() + QLatin1Char('/'));
}

/// A store's mutator, called on a store made for the call.
struct Mutator
{
    const char *name;
    std::function<void()> call;
};

class StoreMainThreadDeathTest : public testing::TestWithParam<Mutator>
{};

} // namespace

TEST_P(StoreMainThreadDeathTest, RunsOnTheMainThreadAndStopsADebugBuildFromAnother)
{
    GetParam().call();
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread(GetParam().call).join(), "runs on the main thread only");
#endif
}

INSTANTIATE_TEST_SUITE_P(
        Stores, StoreMainThreadDeathTest,
        testing::Values(
                Mutator{ "browserNavigate",
                         [] {
                             BrowserState state(home());
                             state.navigate(QUrl::fromLocalFile(TestEnvironment::configHome()));
                         } },
                Mutator{ "browserSelect",
                         [] {
                             BrowserState state(home());
                             state.selectSingle(home().resolved(QUrl(QStringLiteral("a.txt"))));
                         } },
                Mutator{ "favoritesSync",
                         [] {
                             FavoritesStore store(home());
                             store.setSyncWithFinder(false);
                         } },
                Mutator{ "pathHistoryRecord",
                         [] {
                             PathHistoryStore store(platform::UserDefaults::standard());
                             store.record(QStringLiteral("~/Documents"));
                         } },
                Mutator{ "recentsStart",
                         [] {
                             RecentsStore store(std::make_unique<platform::FakeMetadataQuery>());
                             store.start();
                         } },
                Mutator{ "thumbnailLoad",
                         [] {
                             platform::FakeThumbnailGenerator generator;
                             ThumbnailCache cache;
                             QObject owner;
                             const auto request
                                     = cache.load(home(), 64, 1.0, &owner, [](const QImage &) {});
                         } },
                Mutator{ "toastShow",
                         [] {
                             ToastCenter center;
                             center.show(QStringLiteral("Copied"), QStringLiteral("doc"));
                         } }),
        [](const testing::TestParamInfo<Mutator> &info) { return std::string(info.param.name); });
