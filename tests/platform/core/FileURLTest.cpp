/*
 * Checks how FileURL cleans the path of a URL. A table of pairs goes through a parameterized test,
 * one test per row, which compares standardized() with the expected URL and then feeds the result
 * back in. A plain test covers standardizedPath(), which gives a path for the file system and so
 * treats slashes differently.
 */
#include "core/FileURL.h"

#include <gtest/gtest.h>

using platform::FileURL;

namespace {

struct StandardizeCase
{
    const char *url;
    const char *standardized;
};

// GoogleTest finds this by the namespace of the type and prints the URL in the name of a failing
// row; without it the row would appear as raw bytes.
void PrintTo(const StandardizeCase &row, std::ostream *os)
{
    *os << row.url;
}

class Standardized : public testing::TestWithParam<StandardizeCase>
{};

TEST_P(Standardized, ResolvesDotSegmentsKeepingTheFoldersSlash)
{
    const QUrl url(QString::fromUtf8(GetParam().url));
    const QUrl expected(QString::fromUtf8(GetParam().standardized));
    EXPECT_EQ(FileURL::standardized(url), expected)
            << FileURL::standardized(url).toString().toStdString();
    // The expected form must be a fixed point, so a URL that has been through once can be compared
    // or passed on again without changing.
    EXPECT_EQ(FileURL::standardized(expected), expected) << "standardizing again changes nothing";
}

// A dot segment at the end leaves the slash of a folder, so "/a/watched/sub/.." becomes
// "/a/watched/", while a path without one gains none. In "/a/b/c/../../watched/" the first ".."
// removes c and the second b. At the root ".." has nothing to remove and is dropped. An escaped
// dot, %2E in either case, counts as a dot, but %2F does not split a segment, so "x%2F.." is an
// ordinary name.
INSTANTIATE_TEST_SUITE_P(
        Urls, Standardized,
        testing::Values(StandardizeCase{ "file:///a/watched/", "file:///a/watched/" },
                        StandardizeCase{ "file:///a/watched", "file:///a/watched" },
                        StandardizeCase{ "file:///a/watched/.", "file:///a/watched/" },
                        StandardizeCase{ "file:///a/watched/./", "file:///a/watched/" },
                        StandardizeCase{ "file:///a/watched/sub/..", "file:///a/watched/" },
                        StandardizeCase{ "file:///a/watched/sub/../", "file:///a/watched/" },
                        StandardizeCase{ "file:///a/./watched/./x.txt", "file:///a/watched/x.txt" },
                        StandardizeCase{ "file:///a/b/c/../../watched/", "file:///a/watched/" },
                        StandardizeCase{ "file:///a/watched/%2E", "file:///a/watched/" },
                        StandardizeCase{ "file:///a/watched/sub/%2e%2E", "file:///a/watched/" },
                        StandardizeCase{ "file:///..", "file:///" },
                        StandardizeCase{ "file:///../../a", "file:///a" },
                        StandardizeCase{ "file:///.", "file:///" },
                        StandardizeCase{ "file:///", "file:///" },
                        // Dots inside names and escapes that are not dots stay.
                        StandardizeCase{ "file:///a/..b/.c/d../", "file:///a/..b/.c/d../" },
                        StandardizeCase{ "file:///a/my%20folder/./", "file:///a/my%20folder/" },
                        StandardizeCase{ "file:///a/x%2F../", "file:///a/x%2F../" },
                        // Only dot segments: doubled slashes are the URL's own.
                        StandardizeCase{ "file:///a//b/./", "file:///a//b/" },
                        StandardizeCase{ "quaddle:///recents", "quaddle:///recents" }));

TEST(FileURL, StandardizedPathIsThePathOfTheStandardizedURL)
{
    // Unlike the URL, the path loses its closing slash and its doubled slashes; only the root
    // keeps its single one.
    EXPECT_EQ(FileURL::standardizedPath(QUrl("file:///a/watched/.")), "/a/watched");
    EXPECT_EQ(FileURL::standardizedPath(QUrl("file:///a/watched/sub/..")), "/a/watched");
    EXPECT_EQ(FileURL::standardizedPath(QUrl("file:///a//b/")), "/a/b");
    EXPECT_EQ(FileURL::standardizedPath(QUrl("file:///")), "/");
}

} // namespace
