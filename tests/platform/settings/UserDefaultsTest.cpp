#include "settings/UserDefaults.h"
#include "TestDir.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "testing/LogRecorder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::UserDefaults;

TEST(UserDefaults, EveryTypeReadsBackTheSameAfterAReopen)
{
    TestDir dir;
    const auto path = dir.path(QStringLiteral("quaddle/defaults.json"));
    const QVariantMap dictionary{ { QStringLiteral("n"), 3 },
                                  { QStringLiteral("$data"), QByteArray("tag clash") } };
    {
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.set(QStringLiteral("flag"), true));
        EXPECT_TRUE(defaults.set(QStringLiteral("width"), 612.5));
        EXPECT_TRUE(defaults.set(QStringLiteral("count"), 7));
        EXPECT_TRUE(defaults.set(QStringLiteral("text"), QStringLiteral("ä/€")));
        EXPECT_TRUE(defaults.set(QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)));
        EXPECT_TRUE(defaults.set(QStringLiteral("paths"), QStringList({ "/a", "/b" })));
        EXPECT_TRUE(defaults.set(QStringLiteral("bookmarks"),
                                 QVariantList({ QByteArray("one"), QByteArray("two") })));
        EXPECT_TRUE(defaults.set(QStringLiteral("dict"), dictionary));
    }
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("flag")));
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("width")), 612.5);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("count")), 7);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("text")), QStringLiteral("ä/€"));
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("data")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(defaults.stringArrayForKey(QStringLiteral("paths")), QStringList({ "/a", "/b" }));
    const auto bookmarks = defaults.arrayForKey(QStringLiteral("bookmarks"));
    ASSERT_TRUE(bookmarks.has_value());
    EXPECT_EQ(bookmarks->value(1).toByteArray(), QByteArray("two"));
    const auto dict = defaults.dictionaryForKey(QStringLiteral("dict"));
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(dict->value(QStringLiteral("$data")).toByteArray(), QByteArray("tag clash"));
    EXPECT_DOUBLE_EQ(dict->value(QStringLiteral("n")).toDouble(), 3.0);
}

TEST(UserDefaults, AbsentAndMistypedValuesReadAsEmpty)
{
    UserDefaults defaults;
    EXPECT_TRUE(defaults.set(QStringLiteral("text"), QStringLiteral("hello")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("missing")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("missing")));
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("missing")), 0.0);
    EXPECT_FALSE(defaults.stringArrayForKey(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults.dataForKey(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults.dictionaryForKey(QStringLiteral("text")).has_value());
    EXPECT_TRUE(defaults.set(QStringLiteral("mixed"), QVariantList({ QStringLiteral("a"), 1 })));
    EXPECT_FALSE(defaults.stringArrayForKey(QStringLiteral("mixed")).has_value());
}

TEST(UserDefaults, EverySetIsOnDiskAtOnceAndRemoveDeletes)
{
    TestDir dir;
    const auto path = dir.path(QStringLiteral("defaults.json"));
    UserDefaults writer(path);
    EXPECT_TRUE(writer.set(QStringLiteral("popoverMode"), true));
    EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("popoverMode")));
    EXPECT_TRUE(writer.remove(QStringLiteral("popoverMode")));
    EXPECT_FALSE(UserDefaults(path).contains(QStringLiteral("popoverMode")));
    EXPECT_FALSE(writer.set(QStringLiteral("bad"), QVariant::fromValue(QUrl())))
            << "values of other types are refused";
    EXPECT_FALSE(UserDefaults(path).contains(QStringLiteral("bad")));
}

TEST(UserDefaults, AWriteThatCannotReachTheDiskIsReported)
{
    TestDir dir;
    dir.makeFolder(QStringLiteral("locked"));
    const auto path = dir.path(QStringLiteral("locked/defaults.json"));
    UserDefaults defaults(path);
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("locked"), 0500));
    const auto written = defaults.set(QStringLiteral("showInDock"), true);
    EXPECT_FALSE(written);
    EXPECT_TRUE(written.error().contains(path)) << written.error().toStdString();
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("showInDock"))) << "kept for this run";
}

TEST(UserDefaults, CorruptFileGivesEmptyDefaultsAndIsKeptAside)
{
    TestDir dir;
    const auto path = dir.makeFile(QStringLiteral("defaults.json"), "{ \"showInDock\": tr");
    platform::LogRecorder log;
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.contains(QStringLiteral("showInDock")));
    ASSERT_FALSE(defaults.quarantinedPath().isEmpty());
    QFile kept(defaults.quarantinedPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ \"showInDock\": tr"));
    EXPECT_EQ(log.lines().size(), 1);

    EXPECT_TRUE(defaults.set(QStringLiteral("showInDock"), true));
    EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("showInDock")));
}

TEST(UserDefaults, PostsDidChangeOnEveryChange)
{
    UserDefaults defaults;
    int changes = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
            UserDefaults::didChangeNotification, [&](const platform::Notification &n) {
                if (n.object.value<UserDefaults *>() == &defaults)
                    ++changes;
            });
    EXPECT_TRUE(defaults.set(QStringLiteral("a"), 1));
    EXPECT_TRUE(defaults.set(QStringLiteral("a"), 1));
    EXPECT_TRUE(defaults.remove(QStringLiteral("a")));
    EXPECT_EQ(changes, 3);
}

TEST(UserDefaults, StandardDomainLivesInTheTestsConfigHome)
{
    auto &standard = UserDefaults::standard();
    EXPECT_TRUE(standard.filePath().startsWith(QDir::homePath()));
    EXPECT_TRUE(standard.filePath().endsWith(QStringLiteral("/quaddle/defaults.json")));
    EXPECT_TRUE(standard.set(QStringLiteral("probe"), true));
    EXPECT_TRUE(QFile::exists(standard.filePath()));
}
