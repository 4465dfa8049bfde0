/*
 * Lists the subfolders of a folder that holds one of nearly every kind of entry, and compares the
 * names found with and without hidden ones. It also records which names reach the caller's filter,
 * to show that entries which are plainly not folders are dropped before it. Folders that cannot be
 * listed must give an error, not an empty list.
 */
#include "files/Subfolders.h"

#include "TestDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::Subfolders;

namespace {

// Folder entries come in no set order, so results are sorted before they are compared. The list is
// taken by value and the caller's stays as it was.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

TEST(Subfolders, FindsFoldersAndLinksToFoldersByTheirEntries)
{
    TestDir dir;
    for (const char *name : { "a", "b", ".dot", "listed", "c d" })
        dir.makeFolder(QString::fromUtf8(name));
    dir.makeFile(QStringLiteral("file"), "x");
    // The names in this file count as hidden too, so "listed" goes missing below just as ".dot"
    // does. A line that names nothing in the folder has no effect.
    dir.makeFile(QStringLiteral(".hidden"), "listed\nnot-there\n");
    ASSERT_TRUE(QFile::link(dir.path(QStringLiteral("a")), dir.path(QStringLiteral("to-folder"))));
    ASSERT_TRUE(QFile::link(dir.path(QStringLiteral("file")), dir.path(QStringLiteral("to-file"))));
    ASSERT_TRUE(
            QFile::link(dir.path(QStringLiteral("gone")), dir.path(QStringLiteral("dangling"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path(QStringLiteral("pipe"))).constData(), 0600), 0);

    const auto visible = Subfolders::names(dir.path(), true);
    ASSERT_TRUE(visible.ok());
    EXPECT_EQ(sorted(*visible), QStringList({ "a", "b", "c d", "to-folder" }));

    const auto all = Subfolders::names(dir.path(), false);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(sorted(*all), QStringList({ ".dot", "a", "b", "c d", "listed", "to-folder" }));

    QStringList asked;
    // "to-file" also starts with a "t", yet only "to-folder" comes back: passing the filter does
    // not make a link to a file a folder.
    const auto filtered = Subfolders::names(dir.path(), true, [&](const QString &name) {
        asked.append(name);
        return name.startsWith(u't');
    });
    ASSERT_TRUE(filtered.ok());
    EXPECT_EQ(*filtered, QStringList{ "to-folder" });
    EXPECT_FALSE(asked.contains(QStringLiteral("file")))
            << "a regular file is known by its entry and never reaches the filter";
    EXPECT_FALSE(asked.contains(QStringLiteral("pipe")));
}

TEST(Subfolders, AFolderThatCannotBeReadIsAnError)
{
    TestDir dir;
    dir.makeFolder(QStringLiteral("locked/inside"));
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("locked"), 0));
    // Three ways to fail: a folder without read permission, a path with nothing there, and a path
    // that is a file.
    EXPECT_FALSE(Subfolders::names(dir.path(QStringLiteral("locked")), true).ok());
    EXPECT_FALSE(Subfolders::names(dir.path(QStringLiteral("missing")), true).ok());
    EXPECT_FALSE(Subfolders::names(dir.makeFile(QStringLiteral("f")), true).ok());
}

} // namespace
