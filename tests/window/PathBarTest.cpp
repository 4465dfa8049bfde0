/*
 * Checks the path bar from two sides: how a URL is split into segments, and how the widget lays
 * those segments out and answers clicks. The splitting is tested without a widget, on real files,
 * since whether something is a folder is looked up on disk. The layout tests narrow a shown bar
 * step by step from its size hint, and the click test collects the URLs handed to the navigation
 * callback.
 */
#include "PathBar.h"

#include "SmartFolders.h"
#include "TestDir.h"
#include "desktop/DesktopNames.h"
#include "testing/FakeWorkspace.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList titles(const QList<PathBar::Segment> &segments)
{
    QStringList list;
    for (const auto &segment : segments)
        list << segment.title;
    return list;
}

QStringList urls(const QList<PathBar::Segment> &segments)
{
    QStringList list;
    for (const auto &segment : segments)
        list << segment.url.toString();
    return list;
}

TEST(PathBar, SegmentsRunFromTheStartUpDiskToTheItemAndFoldersCarryTheirSlash)
{
    TestDir dir;
    dir.makeFolder(QStringLiteral("Box"));
    dir.makeFile(QStringLiteral("Box/note.txt"));
    const QString root = dir.url().toString();
    const QString disk = platform::DesktopNames::startupDisk();
    // Each row gives the expected URLs of the parent and of the item itself, because the segments
    // before them depend on where the temporary directory lies. For Box/note.txt these are the
    // root with "Box/" and the root with "Box/note.txt". The last row has dots in its path, which
    // must be gone from the segments.
    const struct
    {
        QUrl url;
        QStringList lastTwo;
        bool lastIsFolder;
    } cases[] = {
        { dir.url(QStringLiteral("Box/")), { dir.url().toString(), root + "Box/" }, true },
        // A folder written without its slash is still given one.
        { QUrl::fromLocalFile(dir.path(QStringLiteral("Box"))), { root, root + "Box/" }, true },
        { dir.url(QStringLiteral("Box/note.txt")),
          { root + "Box/", root + "Box/note.txt" },
          false },
        // Something gone is taken as its URL says.
        { QUrl::fromLocalFile(dir.path(QStringLiteral("gone"))), { root, root + "gone" }, false },
        { dir.url(QStringLiteral("Box/./../Box/")), { root, root + "Box/" }, true },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.url.toString().toStdString());
        const auto segments = PathBar::segmentsFor(row.url);
        // Disk, parent and item make three at the least. Stopping here keeps the first, last and
        // last-two lookups below within the list.
        ASSERT_GE(segments.size(), 3);
        EXPECT_EQ(segments.first().url, QUrl(QStringLiteral("file:///")));
        EXPECT_EQ(segments.first().title, disk);
        EXPECT_EQ(urls(segments).mid(segments.size() - 2), row.lastTwo);
        EXPECT_EQ(segments.last().isFolder, row.lastIsFolder);
        // Whatever the item is, the segments leading to it are folders and their paths end in a
        // slash.
        for (const auto &segment : segments.mid(0, segments.size() - 1))
            EXPECT_TRUE(segment.isFolder && segment.url.path().endsWith(u'/'));
    }
    EXPECT_EQ(titles(PathBar::segmentsFor(QUrl(QStringLiteral("file:///")))), QStringList{ disk });
    EXPECT_EQ(titles(PathBar::segmentsFor(QUrl(QStringLiteral("file:///usr/share/")))),
              QStringList({ disk, "usr", "share" }));
    // A smart folder has no place on the disk, so there is no path to show.
    EXPECT_TRUE(PathBar::segmentsFor(SmartFolders::recents()).isEmpty());
}

TEST(PathBar, AShortBarGivesUpTheFirstNamesAndKeepsTheLast)
{
    platform::FakeWorkspace workspace;
    QWidget window;
    auto *bar = new PathBar(&window);
    bar->setUrl(QUrl(QStringLiteral("file:///usr/share/doc/some-long-package-name/")));
    // At the size hint every name fits, which makes it the starting point for the narrowing below.
    bar->resize(bar->sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < bar->segments().size(); ++i)
        EXPECT_TRUE(bar->showsTitle(i)) << i;

    // A little short of room: the first segment alone gives up its name.
    const int full = bar->sizeHint().width();
    // What the first segment gives back when it shrinks to its icon. If the full bar were 400
    // wide, the segment 100 and the icon 16, this would be 84 and the bar is set to 317. That is
    // 83 short, which the first name alone can cover.
    const int firstName = bar->segmentRect(0).width() - PathBar::kIconSize;
    bar->resize(full - firstName + 1, bar->height());
    const int last = int(bar->segments().size()) - 1;
    EXPECT_FALSE(bar->showsTitle(0));
    for (int i = 1; i <= last; ++i)
        EXPECT_TRUE(bar->showsTitle(i)) << i;

    bar->resize(full / 2, bar->height());
    // A name shown at one place requires the next to be shown as well, so the hidden names form an
    // unbroken run from the start.
    for (int i = 0; i + 1 < bar->segments().size(); ++i) {
        // The first give way before the later ones.
        if (bar->showsTitle(i)) {
            EXPECT_TRUE(bar->showsTitle(i + 1)) << i;
        }
        // A null rectangle stands for a segment left out of the bar, which has no position to
        // compare.
        if (!bar->segmentRect(i + 1).isNull() && !bar->segmentRect(i).isNull()) {
            EXPECT_LT(bar->segmentRect(i).right(), bar->segmentRect(i + 1).left());
        }
    }
    EXPECT_FALSE(bar->segmentRect(last).isNull());
    EXPECT_LE(bar->segmentRect(last).right(), bar->width());

    // Narrower than the icons: the first go, the last stays in the bar.
    bar->resize(60, bar->height());
    EXPECT_TRUE(bar->segmentRect(0).isNull());
    EXPECT_FALSE(bar->segmentRect(last).isNull());
    EXPECT_LE(bar->segmentRect(last).right(), 60);
    // Looking up a point has to agree with the layout after segments were dropped, so the index
    // still counts from the first segment and not from the first visible one.
    EXPECT_EQ(bar->segmentAt(bar->segmentRect(last).center()), last);
}

TEST(PathBar, AClickHandsOnTheSegmentsURLAndOnlyACompleteClickCounts)
{
    platform::FakeWorkspace workspace;
    QWidget window;
    auto *bar = new PathBar(&window);
    QList<QUrl> clicked;
    bar->setOnNavigate([&](const QUrl &url) { clicked << url; });
    bar->setUrl(QUrl(QStringLiteral("file:///usr/share/")));
    // The extra 50 pixels leave an empty stretch at the right end for the click beside the
    // segments.
    bar->resize(bar->sizeHint().width() + 50, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(1).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(0).center());
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->segmentRect(2).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, 11));
    // Pressed on one segment and released on another.
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->segmentRect(2).center());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->segmentRect(1).center());
    // The first two clicks arrive in the order they were made. The right click, the click on the
    // empty stretch and the press released elsewhere add nothing.
    EXPECT_EQ(clicked, QList<QUrl>({ QUrl(QStringLiteral("file:///usr/")),
                                     QUrl(QStringLiteral("file:///")) }));
}

} // namespace
