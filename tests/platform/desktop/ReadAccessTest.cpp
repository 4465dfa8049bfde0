/*
 * Checks which file or folder on the way to a path keeps it from being read, and what the file
 * viewer is asked to show for it, by taking permissions away inside a temporary folder.
 */
#include "desktop/ReadAccess.h"

#include "TestDir.h"
#include "testing/FakeWorkspace.h"

#include <gtest/gtest.h>

using platform::ReadAccess;

TEST(ReadAccess, FindsTheItemWhosePermissionsKeepTheFileUnread)
{
    const struct
    {
        const char *locked;
        // Octal permission bits for the locked item. Mode 0200 takes reading from the file; 0600
        // takes the search bit from its folder, so the folder is to blame. With 0500 the folder
        // can be read and searched, and the lack of write permission does not matter.
        unsigned mode;
        std::optional<const char *> blocking;
    } cases[] = {
        { nullptr, 0, std::nullopt },
        { "config/gtk-3.0/bookmarks", 0200, "config/gtk-3.0/bookmarks" },
        { "config/gtk-3.0", 0600, "config/gtk-3.0" },
        { "config", 0, "config" },
        { "config/gtk-3.0", 0500, std::nullopt },
    };
    for (const auto &row : cases) {
        // A new folder for each row keeps the permissions of one row from affecting the next.
        TestDir dir;
        dir.makeFile(QStringLiteral("config/gtk-3.0/bookmarks"), "file:///tmp\n");
        if (row.locked) {
            ASSERT_TRUE(dir.setPermissions(QString::fromUtf8(row.locked), row.mode));
        }
        const auto blocking
                = ReadAccess::blockingItem(dir.path(QStringLiteral("config/gtk-3.0/bookmarks")));
        std::optional<QString> expected;
        if (row.blocking)
            expected = dir.path(QString::fromUtf8(*row.blocking));
        EXPECT_EQ(blocking, expected) << (row.locked ? row.locked : "nothing locked");
    }
}

TEST(ReadAccess, AMissingFileHasNothingInTheWay)
{
    TestDir dir;
    EXPECT_EQ(ReadAccess::blockingItem(dir.path(QStringLiteral("a/b/c"))), std::nullopt);
}

TEST(ReadAccess, ShowsTheBlockingItemOrTheNearestFolderThatExists)
{
    // Stands in before the first call, so that the requests are recorded in order.
    platform::FakeWorkspace workspace;
    TestDir dir;
    dir.makeFile(QStringLiteral("gtk-3.0/bookmarks"));
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("gtk-3.0"), 0));
    EXPECT_EQ(ReadAccess::showBlockingItem(dir.path(QStringLiteral("gtk-3.0/bookmarks"))),
              dir.path(QStringLiteral("gtk-3.0")));
    // Neither missing nor deeper exists, so the search climbs to the test folder itself.
    EXPECT_EQ(ReadAccess::showBlockingItem(dir.path(QStringLiteral("missing/deeper/file"))),
              dir.path());

    using Call = platform::FakeWorkspace::Call;
    const std::vector<platform::FakeWorkspace::Record> expected{
        { Call::activateFileViewerSelecting,
          { QUrl::fromLocalFile(dir.path(QStringLiteral("gtk-3.0"))) } },
        { Call::activateFileViewerSelecting, { QUrl::fromLocalFile(dir.path()) } },
    };
    EXPECT_EQ(workspace.calls(), expected);
}
