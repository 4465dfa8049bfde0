/*
 * Compares the cached type descriptions with those that Qt's MIME database gives for the same
 * names. The database is asked afresh for each expected value, so a wrong answer can only come
 * from the cache or its shortcuts. The tests vary what a cache is sensitive to: the order of the
 * names, repeated questions, several threads at once, and names derived from the patterns
 * installed on the machine.
 */
#include "files/TypeDescriptions.h"

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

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

// Matching by extension looks at the name alone, so the names need no files behind them.
QString expected(const QString &name)
{
    return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
}

} // namespace

// Within a group of similar names the first one asked could settle the answer for the rest. Going
// through the list both ways lets each end of a group be first once, and the second pass repeats
// each question after its answer could be remembered.
TEST(TypeDescriptions, CachedDescriptionsMatchTheDatabaseWhateverTheOrder)
{
    auto forward = names;
    auto backward = names;
    std::reverse(backward.begin(), backward.end());
    for (const auto &order : { forward, backward }) {
        // A new object for each order, so that the backward run does not start with answers from
        // the forward one.
        TypeDescriptions descriptions;
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto &name : order)
                EXPECT_EQ(descriptions.forFileName(name).toStdString(),
                          expected(name).toStdString())
                        << name.toStdString();
        }
    }
}

TEST(TypeDescriptions, MemosOnSeveralThreadsAnswerAsTheDatabase)
{
    TypeDescriptions descriptions;
    const auto folder = QMimeDatabase().mimeTypeForName("inode/directory").comment();
    // Each thread starts at another name, so that the shared cache fills in
    // no set order; one of them asks before the patterns are loaded.
    std::vector<QStringList> answers(6);
    // The answers were given their full number of lists beforehand, and each thread appends to its
    // own list only. That is why they need no lock, and why the outer vector must not grow while
    // threads run.
    std::vector<std::thread> threads;
    for (size_t t = 0; t < answers.size(); ++t) {
        threads.emplace_back([&, t] {
            // Each thread has a memo of its own, and all of them stand on the one shared object.
            TypeDescriptions::Memo memo(descriptions);
            for (int pass = 0; pass < 2; ++pass) {
                // With 39 names, thread 5 starts at index 35 ("pom.xml") and wraps round to end at
                // index 34.
                for (qsizetype i = 0; i < names.size(); ++i)
                    answers[t] << memo.forFileName(names[(i + qsizetype(t) * 7) % names.size()]);
                answers[t] << memo.forMimeType("inode/directory");
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    // The lists are read only after all threads were joined, so no thread can still be writing to
    // them.
    for (size_t t = 0; t < answers.size(); ++t) {
        // Each pass gives one answer per name and one for the folder type: 2 * 40 = 80. The check
        // also guards the indexing below, where the second pass starts at offset 40.
        ASSERT_EQ(answers[t].size(), 2 * (names.size() + 1));
        for (int pass = 0; pass < 2; ++pass) {
            const auto offset = pass * (names.size() + 1);
            for (qsizetype i = 0; i < names.size(); ++i) {
                const auto &name = names[(i + qsizetype(t) * 7) % names.size()];
                EXPECT_EQ(answers[t][offset + i], expected(name)) << name.toStdString();
            }
            EXPECT_EQ(answers[t][offset + names.size()], folder);
        }
    }
}

TEST(TypeDescriptions, DescribesMimeTypesByName)
{
    TypeDescriptions descriptions;
    const auto folder = QMimeDatabase().mimeTypeForName("inode/directory").comment();
    // Without this, two empty descriptions would match and the comparisons would prove nothing.
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_EQ(descriptions.forMimeType("inode/directory"), folder);
    EXPECT_EQ(descriptions.forMimeType("inode/directory"), folder);
}

namespace {

// A name that the glob matches: wildcards become ordinary letters.
QString nameMatching(const QString &glob)
{
    QString name;
    for (qsizetype i = 0; i < glob.size(); ++i) {
        if (glob[i] == '*') {
            name += "Xy";
        } else if (glob[i] == '?') {
            name += 'q';
        } else if (glob[i] == '[') {
            // The search starts two places on because a "]" right after the opening bracket
            // belongs to the set and does not close it.
            const auto close = glob.indexOf(']', i + 2);
            const auto first = glob[i + 1];
            // The first character of a set is a member of it and will do: "*.[ch]" gives "Xy.c". A
            // negated set gets "~", a character unlikely to be among those it excludes.
            name += first == '!' || first == '^' ? QChar('~') : first;
            // Jumps to the closing bracket, and the loop's increment then steps past it.
            i = close < 0 ? i : close;
        } else {
            name += glob[i];
        }
    }
    return name;
}

} // namespace

TEST(TypeDescriptions, EveryPatternOfTheDatabaseIsTypedAsTheDatabaseTypesIt)
{
    const auto folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "mime",
                                                   QStandardPaths::LocateDirectory);
    QStringList samples;
    for (const auto &folder : folders) {
        QFile globs(folder + "/globs2");
        if (!globs.open(QIODevice::ReadOnly))
            continue;
        while (!globs.atEnd()) {
            // The fields are a weight, a type and the pattern, parted by colons, so the pattern is
            // the third. Comment lines and lines with too few fields are passed over.
            const auto fields = QString::fromUtf8(globs.readLine()).trimmed().split(':');
            if (fields.size() < 3 || fields[0].startsWith('#'))
                continue;
            // For "*.tar.gz" the name is "Xy.tar.gz", and the samples are that, "XY.TAR.GZ", "Some
            // Xy.tar.gz", "ay.tar.gz" and "other.gz". Not all of them still match the pattern,
            // which does no harm, as the database is asked about each.
            const auto name = nameMatching(fields[2]);
            // Each name also in other letter cases and behind a prefix, and
            // one that ends in the pattern's text after its last dot only.
            samples << name << name.toUpper() << "Some " + name << "a" + name.mid(1);
            samples << "other" + name.mid(name.lastIndexOf('.'));
        }
    }
    // Without the database's files the loop below would have nothing to check and the test would
    // pass for no reason.
    ASSERT_GT(samples.size(), 1000) << "the shared MIME database is installed";
    TypeDescriptions descriptions;
    for (const auto &name : samples) {
        EXPECT_EQ(descriptions.forFileName(name).toStdString(), expected(name).toStdString())
                << name.toStdString();
    }
}
