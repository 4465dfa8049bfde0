/*
 * Hands each row's call to expectMainThreadOnly(), which checks on which thread the mutator may
 * run. Each call builds its own store and drops it on return, so calls share no store object and
 * can be repeated. The rows differ in the store they make and the mutator they call on it.
 */
#include "BrowserState.h"
#include "FavoritesStore.h"
#include "MainThreadDeath.h"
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

namespace {

/// A store's mutator, called on a store made for the call.
struct Mutator
{
    // Becomes the last part of the test name, so no two rows may share one.
    const char *name;
    std::function<void()> call;
};

// GoogleTest runs suites whose names end in DeathTest ahead of the others, before those can start
// threads that would disturb a death test. Keep the ending when renaming.
class StoreMainThreadDeathTest : public testing::TestWithParam<Mutator>
{};

} // namespace

TEST_P(StoreMainThreadDeathTest, RunsOnTheMainThreadAndStopsADebugBuildFromAnother)
{
    expectMainThreadOnly(GetParam().call);
}

INSTANTIATE_TEST_SUITE_P(
        Stores, StoreMainThreadDeathTest,
        testing::Values(
                Mutator{ "browserNavigate",
                         [] {
                             // Made inside the call, so the store is created and changed on the
                             // same thread, whichever that is.
                             BrowserState state(TestEnvironment::homeURL());
                             state.navigate(QUrl::fromLocalFile(TestEnvironment::configHome()));
                         } },
                Mutator{ "browserSelect",
                         [] {
                             BrowserState state(TestEnvironment::homeURL());
                             state.selectSingle(TestEnvironment::homeURL().resolved(
                                     QUrl(QStringLiteral("a.txt"))));
                         } },
                Mutator{ "favoritesSync",
                         [] {
                             FavoritesStore store(TestEnvironment::homeURL());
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
                             // Declared ahead of the cache, so it is in place before the load and
                             // outlives the cache.
                             platform::FakeThumbnailGenerator generator;
                             ThumbnailCache cache;
                             QObject owner;
                             // Held in a variable declared last, so it is destroyed first, while
                             // the owner and the cache it came from still exist.
                             const auto request = cache.load(TestEnvironment::homeURL(), 64, 1.0,
                                                             &owner, [](const QImage &) {});
                         } },
                Mutator{ "toastShow",
                         [] {
                             ToastCenter center;
                             center.show(QStringLiteral("Copied"), QStringLiteral("doc"));
                         } }),
        [](const testing::TestParamInfo<Mutator> &info) { return std::string(info.param.name); });
