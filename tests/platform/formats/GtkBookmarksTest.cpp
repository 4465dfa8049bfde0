/*
 * Feeds a bookmarks file to parse() and compares the entries, then checks the path that filePath()
 * builds from a folder.
 */
#include "formats/GtkBookmarks.h"

#include <gtest/gtest.h>

using platform::GtkBookmarks;

TEST(GtkBookmarks, EachLineIsAUriAndAnOptionalLabel)
{
    // The first space ends the URI, so spaces inside one are written %20. Labels lose outer
    // whitespace but keep inner runs. Blank lines and lines without a usable URL are dropped, and
    // the last line needs no newline.
    const QByteArray file = "file:///home/me/Projects\n"
                            "file:///home/me/My%20Music  Tunes &  more \r\n"
                            "\n"
                            "   \n"
                            "sftp://me@server.example:2222/srv/share Server\n"
                            "trash:///\n"
                            "no-scheme Label\n"
                            "http://[broken Broken\n"
                            "file:///home/me/%C3%9Cber Über uns";
    EXPECT_EQ(GtkBookmarks::parse(file),
              (QList<GtkBookmarks::Entry>{
                      { QUrl("file:///home/me/Projects"), "" },
                      { QUrl("file:///home/me/My%20Music"), "Tunes &  more" },
                      { QUrl("sftp://me@server.example:2222/srv/share"), "Server" },
                      { QUrl("trash:///"), "" },
                      { QUrl::fromLocalFile("/home/me/Über"), "Über uns" } }));
    EXPECT_EQ(GtkBookmarks::parse(file)[1].url.toLocalFile(), "/home/me/My Music");
    // The length is explicit because the data starts with a zero byte.
    EXPECT_TRUE(GtkBookmarks::parse(QByteArray("\0\xff\n", 3)).isEmpty());
    EXPECT_EQ(GtkBookmarks::filePath("/c"), "/c/gtk-3.0/bookmarks");
}
