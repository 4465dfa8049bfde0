/*
 * Runs one parameterised test over the stores reached through shared(), checking that state left
 * by one case does not reach the next. Each row pairs a lambda that changes a store with one that
 * recognises its fresh state, and the test goes through check, change, check, restart, check. The
 * middle check matters: a change that isFresh cannot see would let the last one pass for nothing.
 * The lambdas call shared() anew each time, so they hold no reference across the restart.
 */
#include "AppSettings.h"
#include "BrowserState.h"
#include "FavoritesStore.h"
#include "NewFolderCoordinator.h"
#include "PathHistoryStore.h"
#include "TestEnvironment.h"
#include "ToastCenter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

/// What one case leaves in a shared store, and how the next case finds it.
struct Store
{
    // Also the last part of the generated test name, so it must differ between rows and hold only
    // letters, digits and underscores.
    const char *name;
    std::function<void()> leaveState;
    /// Whether the store is as a fresh one over the current HOME would be.
    std::function<bool()> isFresh;
};

class SharedStores : public testing::TestWithParam<Store>
{};

/// Ends this case and starts the next, as the test main does between cases
/// run in one process.
void nextTestCase()
{
    TestEnvironment::endTest();
    TestEnvironment::beginTest();
}

} // namespace

TEST_P(SharedStores, StateLeftByOneTestCaseIsGoneInTheNext)
{
    const Store &store = GetParam();
    ASSERT_TRUE(store.isFresh()) << "a case starts with a fresh store";
    store.leaveState();
    ASSERT_FALSE(store.isFresh()) << "the case changed the store";
    // Copied before the restart, since homeURL() answers for the new home afterwards.
    const QUrl previousHome = TestEnvironment::homeURL();

    nextTestCase();

    // Stops here if the home did not change, because the stores measured against the home could
    // then look fresh without a real restart.
    ASSERT_NE(TestEnvironment::homeURL(), previousHome);
    EXPECT_TRUE(store.isFresh()) << store.name;
}

INSTANTIATE_TEST_SUITE_P(
        Model, SharedStores,
        testing::Values(
                Store{ "toasts", [] { ToastCenter::shared().show(QStringLiteral("Copied"), {}); },
                       [] { return !ToastCenter::shared().current().has_value(); } },
                Store{ "browserState",
                       [] {
                           auto &state = BrowserState::shared();
                           // Leaves two things for isFresh to find: a current URL other than the
                           // home and, from the next line, a selection.
                           state.navigate(QUrl::fromLocalFile(TestEnvironment::configHome() + '/'));
                           state.selectSingle(QUrl::fromLocalFile(TestEnvironment::home() + "/a"));
                       },
                       [] {
                           const auto &state = BrowserState::shared();
                           return state.currentURL() == TestEnvironment::homeURL()
                                  && !state.selection() && state.backStack().isEmpty();
                       } },
                Store{ "pathHistory",
                       [] { PathHistoryStore::shared().record(QStringLiteral("/srv")); },
                       [] { return PathHistoryStore::shared().combined().isEmpty(); } },
                Store{ "favorites", [] { FavoritesStore::shared().setSyncWithFinder(true); },
                       [] {
                           const auto &store = FavoritesStore::shared();
                           if (store.syncWithFinder())
                               return false;
                           // Its seeded folders lie in this case's home.
                           for (const SidebarItem &item : store.items()) {
                               // An item without a local path cannot lie in a home, so it is
                               // passed over.
                               if (item.url.isLocalFile()
                                   && !item.url.toLocalFile().startsWith(TestEnvironment::home()))
                                   return false;
                           }
                           return true;
                       } },
                Store{ "newFolder",
                       [] {
                           NewFolderCoordinator::shared().setPromptingIn(
                                   TestEnvironment::homeURL());
                       },
                       [] { return !NewFolderCoordinator::shared().promptingIn().has_value(); } },
                Store{ "appSettings", [] { AppSettings::shared().setPopoverWidth(900); },
                       [] {
                           // The 900 set above must differ from this default, or the case stops at
                           // the assertion that the store changed.
                           return AppSettings::shared().popoverWidth()
                                  == AppSettings::defaultPopoverWidth;
                       } }),
        [](const testing::TestParamInfo<Store> &info) { return std::string(info.param.name); });
