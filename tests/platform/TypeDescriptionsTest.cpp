/*
 * Compares the answers of TypeDescriptions with those of QMimeDatabase, asking more than once so
 * that remembered answers are checked as well as new ones. The names run forward and backward,
 * because an answer wrongly shared between two names shows up on whichever is asked second.
 */
#include "TypeDescriptions.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

#include <algorithm>

using platform::TypeDescriptions;

namespace {

// Names that share the text after their last dot but not their type, so a
// cache keyed too coarsely answers one of each group wrongly.
const QStringList names{
    "notes.txt", "CMakeLists.txt", "cmakelists.TXT", "readme.txt",  "README",        "README.md",
    "a.gz",      "b.tar.gz",       "c.TAR.GZ",       "d.svg.gz",    "x.c",           "x.C",
    "photo.jpg", "photo.JPG",      "libfoo.so",      "libfoo.so.1", "libfoo.so.1.2", "page.1",
    "page.txt",  "Makefile",       "makefile",       "Makefile.am", "noext",         "core",
    "Core",      "notes.txt~",     "file~",          "001.vdr",     "a.vdr",         ".bashrc",
    "weird.",    "meson.build",    "x.build",        "a.anim1",     "a.anim",        "pom.xml",
    "other.xml", "report.PDF",     "archive.7z.001",
};

QString expected(const QString &name)
{
    // MatchExtension goes by the name alone, so no such file needs to exist.
    return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
}

} // namespace

TEST(TypeDescriptions, CachedDescriptionsMatchTheDatabaseWhateverTheOrder)
{
    auto forward = names;
    auto backward = names;
    std::reverse(backward.begin(), backward.end());
    for (const auto &order : { forward, backward }) {
        // New for each order, so nothing this object kept on the forward run can answer the
        // backward one.
        TypeDescriptions descriptions;
        // By the second pass, each name has been asked once already.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto &name : order)
                EXPECT_EQ(descriptions.forFileName(name).toStdString(),
                          expected(name).toStdString())
                        << name.toStdString();
        }
    }
}

TEST(TypeDescriptions, DescribesMimeTypesByName)
{
    TypeDescriptions descriptions;
    const auto folder = QMimeDatabase().mimeTypeForName("inode/directory").comment();
    // Without this, two empty texts would compare equal below.
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_EQ(descriptions.forMimeType("inode/directory"), folder);
    EXPECT_EQ(descriptions.forMimeType("inode/directory"), folder);
}
