/*
 * Checks the store of typed paths, which keeps its own list in the user defaults and merges in the
 * Finder's list when asked. Recording rewrites the stored list with the newest text first, while
 * combined() reads both lists, puts the store's own entries in front and drops repeats. Most cases
 * replace the Finder's preferences with a fake; the last two go through a real file below the test
 * home.
 */
#include "PathHistoryStore.h"
#include "TestEnvironment.h"
#include "settings/Preferences.h"
#include "settings/UserDefaults.h"
#include "testing/FakePreferences.h"
#include "testing/PropertyListWriter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::FakePreferences;
using platform::PropertyList;
using platform::PropertyListWriter;
using platform::UserDefaults;

namespace {

// Reads the stored list directly, bypassing the store. A missing key or a value that is no list of
// strings comes back as an empty list.
QStringList storedHistory()
{
    return UserDefaults::standard()
            .stringArrayForKey(PathHistoryStore::key)
            .value_or(QStringList());
}

} // namespace

TEST(PathHistoryStore, RecordTrimsMovesToTheFrontAndIgnoresBlankTexts)
{
    auto &store = PathHistoryStore::shared();
    store.record(QStringLiteral(" \t\n "));
    // A blank text must not write at all: the key stays absent instead of holding an empty list.
    EXPECT_FALSE(UserDefaults::standard().contains(PathHistoryStore::key));

    store.record(QStringLiteral("~/Documents"));
    store.record(QStringLiteral("~/documents"));
    store.record(QStringLiteral("/tmp"));
    store.record(QStringLiteral(" ~/Documents \n"));
    // The trimmed fourth text equals the first, which moves to the front instead of appearing
    // twice. The spelling with a small d stays as its own entry, since the comparison respects
    // case.
    EXPECT_EQ(storedHistory(), QStringList({ "~/Documents", "/tmp", "~/documents" }));
}

TEST(PathHistoryStore, KeepsOnlyTheNewestFifty)
{
    auto &store = PathHistoryStore::shared();
    // One more than the limit: with /p51 in front, fifty entries reach back to /p2 and /p1 falls
    // off the end.
    for (int i = 1; i <= 51; ++i)
        store.record(QStringLiteral("/p%1").arg(i));
    const QStringList history = storedHistory();
    ASSERT_EQ(history.size(), PathHistoryStore::limit);
    EXPECT_EQ(history.first(), "/p51");
    EXPECT_EQ(history.last(), "/p2");
}

TEST(PathHistoryStore, MalformedStoredListCountsAsEmptyAndIsReplaced)
{
    auto &defaults = UserDefaults::standard();
    // A bare string, then a list with a number in it. One wrong element spoils the whole list, so
    // "/a" is not rescued.
    for (const QVariant &malformed : { QVariant("/a"), QVariant(QVariantList{ "/a", 5.0 }) }) {
        EXPECT_TRUE(defaults.set(PathHistoryStore::key, malformed));
        FakePreferences finder;
        EXPECT_TRUE(PathHistoryStore::shared().combined().isEmpty());
        PathHistoryStore::shared().record("/b");
        EXPECT_EQ(storedHistory(), QStringList({ "/b" }));
    }
}

TEST(PathHistoryStore, CombinedAppendsTheFindersEntriesNotAlreadyListed)
{
    FakePreferences finder;
    EXPECT_TRUE(PathHistoryStore::shared().combined().isEmpty());

    EXPECT_TRUE(
            UserDefaults::standard().set(PathHistoryStore::key, QStringList({ "/a", "/b", "/a" })));
    // Repeats within the store's own list are dropped too, keeping the first.
    EXPECT_EQ(PathHistoryStore::shared().combined(), QStringList({ "/a", "/b" }));

    finder.setValue(PathHistoryStore::finderKey, PathHistoryStore::finderDomain,
                    QVariantList{ "/b", "/c", "/c" });
    EXPECT_EQ(PathHistoryStore::shared().combined(), QStringList({ "/a", "/b", "/c" }));

    // A malformed list adds nothing, not even its valid "/c", and leaves the store's own entries
    // as they are.
    for (const QVariant &malformed :
         { QVariant("/c"), QVariant(QVariantList{ "/c", qint64(1) }), QVariant(QVariantMap()) }) {
        finder.setValue(PathHistoryStore::finderKey, PathHistoryStore::finderDomain, malformed);
        EXPECT_EQ(PathHistoryStore::shared().combined(), QStringList({ "/a", "/b" }));
    }
}

TEST(PathHistoryStore, ReadsTheFindersHistoryFromItsPreferencesFile)
{
    const QString folder = TestEnvironment::home() + "/Library/Preferences";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QVariantMap finderPreferences{
        { PathHistoryStore::finderKey, QStringList({ "/Applications", "~/Desktop" }) },
        { "ShowPathbar", true },
    };
    // The shared entry keeps its place in the store's own list, so it comes before "/Applications"
    // although the Finder lists that first.
    PathHistoryStore::shared().record("~/Desktop");
    for (auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        QFile file(folder + "/com.apple.finder.plist");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*PropertyListWriter::write(finderPreferences, format));
        file.close();
        EXPECT_EQ(PathHistoryStore::shared().combined(),
                  QStringList({ "~/Desktop", "/Applications" }));
    }
}

TEST(PathHistoryStore, WithoutARegularPreferencesFileTheMergeAddsNothing)
{
    const QString folder = TestEnvironment::home() + "/Library/Preferences";
    const QString path = folder + "/com.apple.finder.plist";
    PathHistoryStore::shared().record("/own");
    EXPECT_EQ(PathHistoryStore::shared().combined(), QStringList{ "/own" }) << "no file";

    ASSERT_TRUE(QDir().mkpath(folder));
    // A named pipe is refused without waiting for a writer; a folder is no
    // preferences file either.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(PathHistoryStore::shared().combined(), QStringList{ "/own" }) << "a named pipe";
    // The pipe has to go first, because a folder cannot be created under a name already in use.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(PathHistoryStore::shared().combined(), QStringList{ "/own" }) << "a folder";
}
