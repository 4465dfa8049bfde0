/*
 * Checks how the base folders are worked out from the XDG environment variables. Each check sets a
 * variable for one scope, asks BaseDirectories for the folder and compares it with the absolute
 * value or the default. The last test repeats this through UserDefaults and RecentlyUsedList,
 * whose file paths must follow the same rule.
 */
#include "core/BaseDirectories.h"

#include "ScopedEnvironmentVariable.h"
#include "TestEnvironment.h"
#include "search/RecentlyUsedList.h"
#include "settings/UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>

using platform::BaseDirectories;

namespace {

struct Folder
{
    const char *variable;
    std::function<QString()> resolve;
    const char *underHome;
};

TEST(BaseDirectories, AnAbsoluteVariableIsTakenAndAnythingElseGivesTheDefaultUnderHome)
{
    // Each row ties a variable to its getter and to the default below the home folder, so one loop
    // puts the three folders through the same checks.
    const Folder folders[]{
        { "XDG_CONFIG_HOME", &BaseDirectories::configHome, "/.config" },
        { "XDG_DATA_HOME", &BaseDirectories::dataHome, "/.local/share" },
        { "XDG_CACHE_HOME", &BaseDirectories::cacheHome, "/.cache" },
    };
    for (const Folder &folder : folders) {
        const QString fallback = TestEnvironment::home() + QLatin1String(folder.underHome);
        {
            const ScopedEnvironmentVariable value(folder.variable, "/srv/own");
            EXPECT_EQ(folder.resolve(), "/srv/own") << folder.variable;
        }
        // Neither value is an absolute path, so the getter has to answer as if the variable had no
        // say: for XDG_CACHE_HOME that is the home folder plus "/.cache".
        for (const QByteArray &ignored : { QByteArray(), QByteArray("relative/own") }) {
            const ScopedEnvironmentVariable value(folder.variable, ignored);
            EXPECT_EQ(folder.resolve(), fallback) << folder.variable << " = " << ignored.data();
        }
    }
}

TEST(BaseDirectories, FolderListsKeepTheirAbsoluteFoldersElseTheDefaults)
{
    {
        // Split at the colons this gives "/etc/a", "relative", an empty entry and "/etc/b"; the
        // second and third are dropped and the order of the rest is kept.
        const ScopedEnvironmentVariable dirs("XDG_CONFIG_DIRS", "/etc/a:relative::/etc/b");
        EXPECT_EQ(BaseDirectories::configDirs(), QStringList({ "/etc/a", "/etc/b" }));
    }
    {
        // No entry survives here, so the whole default list takes its place.
        const ScopedEnvironmentVariable dirs("XDG_CONFIG_DIRS", "relative");
        EXPECT_EQ(BaseDirectories::configDirs(), QStringList({ "/etc/xdg" }));
    }
    const ScopedEnvironmentVariable dirs("XDG_DATA_DIRS", "");
    EXPECT_EQ(BaseDirectories::dataDirs(), QStringList({ "/usr/local/share", "/usr/share" }));
}

TEST(BaseDirectories, TheSettingsAndTheRecentlyUsedListIgnoreARelativeVariable)
{
    const ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "relative/config");
    const ScopedEnvironmentVariable data("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(platform::UserDefaults::standardFilePath(),
              TestEnvironment::home() + "/.config/quaddle/defaults.json");
    EXPECT_EQ(platform::RecentlyUsedList::defaultPath(),
              TestEnvironment::home() + "/.local/share/recently-used.xbel");
}

} // namespace
