/*
 * Checks that parse() turns an XBEL document into a flat list of places, each with a URL, a title
 * and two flags, and that it tells unusable documents from valid ones that yield no places.
 */
#include "formats/KdePlaces.h"

#include "FileManagerBookmarks.h"

#include <gtest/gtest.h>

using platform::KdePlaces;

TEST(KdePlaces, ReadsBookmarksWithKdesFlagsAndSkipsDevices)
{
    const QByteArray xml = FileManagerBookmarks::kdePlaces({
            { "file:///home/me", "Home", false, true },
            { "file:///home/me/My%20Stuff", "Stuff", true, false },
            { "trash:/", "Trash", false, true },
    });
    const auto places = KdePlaces::parse(xml);
    ASSERT_TRUE(places.ok()) << places.error().toStdString();
    EXPECT_EQ(*places, (QList<KdePlaces::Place>{
                               { QUrl("file:///home/me"), "Home", false, true },
                               { QUrl("file:///home/me/My%20Stuff"), "Stuff", true, false },
                               { QUrl("trash:/"), "Trash", false, true } }));
    EXPECT_EQ(places->at(1).url.toLocalFile(), "/home/me/My Stuff");
}

TEST(KdePlaces, FoldersAreFollowedAndOnlyKdesMetadataCounts)
{
    // Folders add no place themselves; their bookmarks join the list in document order. IsHidden
    // is ignored because its metadata has another owner, while isSystemItem sets the last flag.
    // Title and flag text are trimmed. Bookmarks without an address or with a relative one are
    // left out.
    const QByteArray xml = R"(<?xml version="1.0"?>
<xbel>
 <bookmark href="file:///a"><title> A </title>
  <info>
   <metadata owner="http://freedesktop.org"><IsHidden>true</IsHidden></metadata>
   <metadata owner="http://www.kde.org"><isSystemItem> true </isSystemItem></metadata>
  </info>
 </bookmark>
 <folder><title>Group</title>
  <bookmark href="file:///b"><title>B</title></bookmark>
  <folder><bookmark href="file:///c"/></folder>
 </folder>
 <bookmark><title>No address</title></bookmark>
 <bookmark href="relative/path"><title>No scheme</title></bookmark>
</xbel>)";
    const auto places = KdePlaces::parse(xml);
    ASSERT_TRUE(places.ok()) << places.error().toStdString();
    EXPECT_EQ(*places, (QList<KdePlaces::Place>{ { QUrl("file:///a"), "A", false, true },
                                                 { QUrl("file:///b"), "B", false, false },
                                                 { QUrl("file:///c"), "", false, false } }));
}

TEST(KdePlaces, DocumentsThatAreNoPlacesFileAreErrors)
{
    // The markup is well formed with 10,000 folders open at once, so the answer is success with no
    // places. Recursion into each level could use up the stack.
    QByteArray deep = "<xbel>";
    for (int i = 0; i < 10000; ++i)
        deep += "<folder>";
    deep += "<bookmark href=\"file:///deep\"/>";
    for (int i = 0; i < 10000; ++i)
        deep += "</folder>";
    deep += "</xbel>";
    const auto nested = KdePlaces::parse(deep);
    ASSERT_TRUE(nested.ok()) << "folders nested deeply are skipped, not followed";
    EXPECT_TRUE(nested->isEmpty());

    // In turn: nothing, no XML, a wrong root element, an end before the tags close, and a second
    // root element.
    for (const QByteArray &bad :
         { QByteArray(), QByteArray("garbage"), QByteArray("<html/>"),
           QByteArray("<xbel><bookmark href=\"file:///a\">"), QByteArray("<xbel></xbel><x/>") }) {
        EXPECT_FALSE(KdePlaces::parse(bad).ok()) << bad.toStdString();
    }
}
