/*
 * Checks how bookmark data is created, parsed and resolved. Tests on real items make them in a
 * TestDir and pass what bookmarkFor() returns to resolve(), some after altering it with setWord().
 * Tests of unusual shapes build the bytes with RawBookmark: string() and array() records first,
 * then finish(), which adds the table and the header. Offsets in the data count from byte 48, so a
 * table lies at 48 plus its stored offset, with its entry count 16 bytes further on and its
 * entries at 20.
 */
#include "formats/Bookmarks.h"

#include "TestDir.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using platform::Bookmarks;

namespace {

// Reads four bytes without a bounds check, so the caller needs position + 4 <= data.size(). The
// position may be unaligned.
quint32 wordAt(const QByteArray &data, qsizetype position)
{
    return qFromLittleEndian<quint32>(data.constData() + position);
}

// Overwrites in place and does not grow the array. The non-const data() detaches a shared
// QByteArray, so a copy taken beforehand keeps its bytes.
void setWord(QByteArray &data, qsizetype position, quint32 value)
{
    qToLittleEndian(value, data.data() + position);
}

// Builds a bookmark record by record, for shapes that create() never writes.
class RawBookmark
{
public:
    // Appends a length word, a type word, the payload and padding, and returns the offset by which
    // arrays and the table point here. The first record gets 4, because the area starts at byte 52
    // and offsets count from 48.
    quint32 add(quint32 type, const QByteArray &payload)
    {
        const auto offset = quint32(4 + m_area.size());
        // The length leaves out the padding: "tmp" stores 3 but takes 8 + 3 + 1 = 12 bytes, so the
        // next record's offset is 12 higher.
        appendWord(quint32(payload.size()));
        appendWord(type);
        m_area += payload;
        while (m_area.size() % 4)
            m_area += '\0';
        return offset;
    }
    quint32 string(const QString &text) { return add(0x0101, text.toUtf8()); }
    quint32 array(const QList<quint32> &offsets)
    {
        QByteArray bytes(offsets.size() * 4, '\0');
        for (int i = 0; i < offsets.size(); ++i)
            qToLittleEndian(offsets[i], bytes.data() + 4 * i);
        return add(0x0601, bytes);
    }
    // Puts the table behind the records and the header in front. The table goes into m_area too,
    // so call this once, after the last add(). Entries keep the order given; the tests pass their
    // keys ascending.
    QByteArray finish(const QList<std::pair<quint32, quint32>> &entries)
    {
        const auto toc = quint32(4 + m_area.size());
        // Counts what follows the table's first two words: three more words and 12 bytes per
        // entry, so 36 for two entries.
        appendWord(12 + 12 * entries.size());
        appendWord(0xfffffffe);
        appendWord(1);
        appendWord(0);
        appendWord(entries.size());
        for (const auto &[key, offset] : entries) {
            appendWord(key);
            appendWord(offset);
            appendWord(0);
        }
        QByteArray data(52, '\0');
        data.replace(0, 4, "book");
        setWord(data, 4, quint32(52 + m_area.size()));
        setWord(data, 8, 0x10040000);
        setWord(data, 12, 48);
        setWord(data, 48, toc);
        return data + m_area;
    }

private:
    // The explicit length matters, since many of these words contain zero bytes that would end a C
    // string.
    void appendWord(quint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_area.append(bytes, 4);
    }
    // Everything from byte 52 of the finished data on, so a record with offset n starts at index n
    // - 4.
    QByteArray m_area;
};

// A failure is recorded with EXPECT, because ASSERT cannot be used in a function that returns a
// value. The test goes on with an empty array, which resolve() rejects.
QByteArray bookmarkFor(const QUrl &url)
{
    auto created = Bookmarks::create(url);
    EXPECT_TRUE(created) << created.error().toStdString();
    return created.valueOr(QByteArray());
}

} // namespace

// The path is UTF-8 and relative to the TestDir. isFolder also decides whether the resolved URL
// must end in a slash.
struct RoundTripCase
{
    const char *relative;
    bool isFolder;
};

class BookmarkRoundTrip : public testing::TestWithParam<RoundTripCase>
{};

TEST_P(BookmarkRoundTrip, ResolvesToTheBookmarkedItem)
{
    TestDir dir;
    const QString relative = QString::fromUtf8(GetParam().relative);
    if (GetParam().isFolder)
        dir.makeFolder(relative);
    else
        dir.makeFile(relative, "contents");
    const QUrl url = dir.url(relative);

    const auto resolved = Bookmarks::resolve(bookmarkFor(url), Bookmarks::withoutUI);
    ASSERT_TRUE(resolved) << resolved.error().toStdString();
    EXPECT_EQ(resolved->url, url);
    EXPECT_EQ(resolved->url.path().endsWith('/'), GetParam().isFolder);
    EXPECT_FALSE(resolved->isStale);
}

INSTANTIATE_TEST_SUITE_P(
        Paths, BookmarkRoundTrip,
        testing::Values(RoundTripCase{ "Plain", true }, RoundTripCase{ "file.txt", false },
                        RoundTripCase{ "With Spaces/Inner Folder", true },
                        RoundTripCase{ "Ünïcödé ☃/日本語 file.txt", false },
                        RoundTripCase{ "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/deep",
                                       true }));

TEST(Bookmarks, HeaderIsTheBookFormat)
{
    TestDir dir;
    dir.makeFolder("Folder");
    const QByteArray data = bookmarkFor(dir.url("Folder"));
    ASSERT_GE(data.size(), 52);
    EXPECT_EQ(data.left(4), QByteArray("book"));
    EXPECT_EQ(wordAt(data, 4), quint32(data.size()));
    EXPECT_EQ(data.mid(8, 4), QByteArray::fromHex("00000410"));
    EXPECT_EQ(wordAt(data, 12), 48u);
    const quint32 toc = 48 + wordAt(data, 48);
    EXPECT_EQ(wordAt(data, toc + 4), 0xfffffffeu);
    // The entries are in key order, for readers that bisect the table.
    const quint32 count = wordAt(data, toc + 16);
    for (quint32 i = 1; i < count; ++i)
        EXPECT_LT(wordAt(data, toc + 20 + 12 * (i - 1)), wordAt(data, toc + 20 + 12 * i));
}

TEST(Bookmarks, CreationFailsForWhatCannotBeBookmarked)
{
    TestDir dir;
    EXPECT_FALSE(Bookmarks::create(dir.url("Missing")));
    EXPECT_FALSE(Bookmarks::create(QUrl("https://example.com/folder/")));
    EXPECT_FALSE(Bookmarks::create(QUrl()));
}

// Both bookmarks are taken while the items exist. Afterwards one path holds nothing and must fail,
// while the other holds a different folder and must resolve to the same URL, marked as stale.
TEST(Bookmarks, ResolutionFailsOnceTheItemIsGoneAndNoticesAReplacement)
{
    TestDir dir;
    dir.makeFolder("Gone");
    dir.makeFolder("Replaced");
    const QByteArray gone = bookmarkFor(dir.url("Gone"));
    const QByteArray replaced = bookmarkFor(dir.url("Replaced"));
    // A file that takes the name keeps the old inode number free, so the
    // replacement cannot reuse it while both exist.
    dir.makeFolder("Keeper");
    ASSERT_TRUE(QDir().rename(dir.path("Replaced"), dir.path("Keeper/Old")));
    dir.makeFolder("Replaced");
    ASSERT_TRUE(QDir(dir.path("Gone")).removeRecursively());

    EXPECT_FALSE(Bookmarks::resolve(gone));
    const auto resolved = Bookmarks::resolve(replaced);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->url, dir.url("Replaced"));
    EXPECT_TRUE(resolved->isStale);
}

// The bookmark keeps the link's own path, not that of its target. The slash is expected because
// the link leads to a folder.
TEST(Bookmarks, KeepsThePathThroughASymbolicLink)
{
    TestDir dir;
    dir.makeFolder("Real");
    ASSERT_TRUE(QFile::link(dir.path("Real"), dir.path("Link")));
    const auto resolved = Bookmarks::resolve(bookmarkFor(dir.url("Link")));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->url, QUrl::fromLocalFile(dir.path("Link") + '/'));
}

// Tries each proper prefix, from no bytes to all but the last. From 8 bytes on, the size word
// still states the full length, which the data no longer has.
TEST(Bookmarks, EveryTruncationIsAnError)
{
    TestDir dir;
    dir.makeFolder("Some Folder/Inside");
    const QByteArray data = bookmarkFor(dir.url("Some Folder/Inside"));
    for (qsizetype length = 0; length < data.size(); ++length)
        EXPECT_FALSE(Bookmarks::resolve(data.left(length))) << "length " << length;
}

TEST(Bookmarks, CorruptedWordsNeverCrashOrEscapeTheBuffer)
{
    TestDir dir;
    dir.makeFolder("Folder/Inner");
    const QByteArray data = bookmarkFor(dir.url("Folder/Inner"));
    // The values sit at limits: less than a word, the sign bit, and the 32-bit maximum, near which
    // 48 + 0xfffffff0 wraps to 32. The last two point at the end of the data, one counted from its
    // start and the other from byte 48.
    const QList<quint32> hostile{ 0,
                                  1,
                                  3,
                                  0x7fffffff,
                                  0x80000000,
                                  0xfffffff0,
                                  0xffffffff,
                                  quint32(data.size()),
                                  quint32(data.size() - 48) };
    for (qsizetype position = 0; position + 4 <= data.size(); position += 4) {
        for (quint32 value : hostile) {
            QByteArray damaged = data;
            setWord(damaged, position, value);
            // Either outcome is fine; the sanitizers watch the reads.
            const auto resolved = Bookmarks::resolve(damaged);
            if (resolved) {
                EXPECT_TRUE(resolved->url.isLocalFile());
            }
        }
    }
}

// A reader that followed the chain without a guard would hang here rather than fail.
TEST(Bookmarks, TableChainThatLoopsEnds)
{
    TestDir dir;
    dir.makeFolder("Folder");
    QByteArray data = bookmarkFor(dir.url("Folder"));
    const quint32 tocRelative = wordAt(data, 48);
    const quint32 toc = 48 + tocRelative;
    // Hide the path key, so the reader walks the chain, which leads back to
    // the same table.
    const quint32 count = wordAt(data, toc + 16);
    for (quint32 i = 0; i < count; ++i) {
        // The path array is looked up under 0x1004, so changing the key makes the search in this
        // table come up empty.
        if (wordAt(data, toc + 20 + 12 * i) == 0x1004)
            setWord(data, toc + 20 + 12 * i, 0x1003);
    }
    // The field for the next table counts from byte 48 like the other offsets, so it takes
    // tocRelative and not toc.
    setWord(data, toc + 12, tocRelative);
    const auto resolved = Bookmarks::resolve(data);
    EXPECT_FALSE(resolved);
}

TEST(Bookmarks, ArrayThatHoldsItselfIsAnError)
{
    RawBookmark raw;
    const quint32 name = raw.string("tmp");
    // "tmp" takes one padded word after its header, so the array comes next;
    // its first element points back at the array record itself.
    const quint32 arrayOffset = name + 12;
    // string() returned 4, so the array lands at 16, the value its first element already holds.
    // The check below keeps that true if record sizes change.
    const quint32 self = raw.array({ arrayOffset, name });
    EXPECT_EQ(self, arrayOffset);
    const QByteArray data = raw.finish({ { 0x1004, self } });
    EXPECT_FALSE(Bookmarks::storedPath(data));
}

// Each bad component follows a good one, so the refusal is due to the component itself. Joined
// blindly, ".." would turn /tmp/.. into the root, and "a/b" would add a level.
TEST(Bookmarks, RefusesComponentsThatWouldChangeThePath)
{
    for (const char *component : { "..", ".", "", "a/b" }) {
        RawBookmark raw;
        const QList<quint32> parts{ raw.string("tmp"), raw.string(QString::fromUtf8(component)) };
        const QByteArray data = raw.finish({ { 0x1004, raw.array(parts) } });
        EXPECT_FALSE(Bookmarks::storedPath(data)) << component;
    }
}

// Entry 0x2002 holds the volume path. It goes in front of Projects/Notes, but not in front of
// components that already start with it, which would give /Volumes/Backup/Volumes/Backup/Notes.
TEST(Bookmarks, ComponentsRelativeToTheVolumeGetTheVolumePathInFront)
{
    RawBookmark raw;
    const QList<quint32> parts{ raw.string("Projects"), raw.string("Notes") };
    const quint32 path = raw.array(parts);
    const quint32 volume = raw.string("/Volumes/Backup");
    const QByteArray relative = raw.finish({ { 0x1004, path }, { 0x2002, volume } });
    EXPECT_EQ(Bookmarks::storedPath(relative).toOptional(),
              QString("/Volumes/Backup/Projects/Notes"));

    RawBookmark full;
    const QList<quint32> fullParts{ full.string("Volumes"), full.string("Backup"),
                                    full.string("Notes") };
    const quint32 fullPath = full.array(fullParts);
    const quint32 fullVolume = full.string("/Volumes/Backup");
    const QByteArray absolute = full.finish({ { 0x1004, fullPath }, { 0x2002, fullVolume } });
    EXPECT_EQ(Bookmarks::storedPath(absolute).toOptional(), QString("/Volumes/Backup/Notes"));

    // A volume path that does not start at the root is ignored.
    for (const char *volumePath : { ":", ":/x", "Volumes/Backup", "" }) {
        RawBookmark odd;
        const QList<quint32> oddParts{ odd.string("tmp"), odd.string("x") };
        const quint32 oddPath = odd.array(oddParts);
        const quint32 oddVolume = odd.string(volumePath);
        const QByteArray data = odd.finish({ { 0x1004, oddPath }, { 0x2002, oddVolume } });
        EXPECT_EQ(Bookmarks::storedPath(data).toOptional(), QString("/tmp/x")) << volumePath;
    }
}

TEST(Bookmarks, OtherDataIsNotABookmark)
{
    EXPECT_FALSE(Bookmarks::resolve(QByteArray()));
    EXPECT_FALSE(Bookmarks::resolve(QByteArray(200, 'x')));
    QByteArray alias(200, '\0');
    alias.replace(0, 4, "alis");
    EXPECT_FALSE(Bookmarks::resolve(alias));
}

TEST(Bookmarks, PathsAreBoundedBeforeTheyAreBuilt)
{
    // The components as the name records they point at: each (text, count)
    // is one record that `count` path entries share.
    const auto bookmark
            = [](const QList<std::pair<QString, int>> &components, const QString &volume = {}) {
                  RawBookmark raw;
                  QList<quint32> parts;
                  for (const auto &[text, count] : components) {
                      const quint32 record = raw.string(text);
                      // Repeats one offset, so a small file can stand for a very long path.
                      for (int i = 0; i < count; ++i)
                          parts.append(record);
                  }
                  QList<std::pair<quint32, quint32>> entries{ { 0x1004, raw.array(parts) } };
                  if (!volume.isEmpty())
                      entries.append({ 0x2002, raw.string(volume) });
                  return raw.finish(entries);
              };
    const QString name255(255, 'n');
    // Lengths count UTF-8 bytes with a slash before each name: one name gives 255 + 1 = 256,
    // sixteen give 4096, and "/x" makes 4098. The 128 two-byte characters are 256 bytes, one too
    // many for a name. "abc" is short enough as a name, but 4096 of them need 16,384 bytes.
    const struct
    {
        const char *name;
        QByteArray data;
        qsizetype length; // of the path read, or 0 for a refusal
    } cases[] = {
        { "a name of 255 bytes", bookmark({ { name255, 1 } }), 256 },
        { "a name of 256 bytes", bookmark({ { QString(256, 'n'), 1 } }), 0 },
        { "a name of 128 two-byte characters", bookmark({ { QString(128, QChar(0xe9)), 1 } }), 0 },
        { "a path of 4,096 bytes", bookmark({ { name255, 16 } }), 4096 },
        { "a path of 4,098 bytes", bookmark({ { name255, 16 }, { QStringLiteral("x"), 1 } }), 0 },
        // 60 KB that would spell 180 million characters.
        { "every entry on one long record", bookmark({ { QString(44000, 'x'), 4096 } }), 0 },
        { "every entry on one short record", bookmark({ { QStringLiteral("abc"), 4096 } }), 0 },
        { "a volume that makes the path too long",
          bookmark({ { name255, 16 } }, QStringLiteral("/vv")), 0 },
    };
    for (const auto &c : cases) {
        const auto path = Bookmarks::storedPath(c.data);
        if (c.length == 0) {
            EXPECT_FALSE(path) << c.name << ": " << path.valueOr(QString()).size();
            EXPECT_FALSE(path.error().isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(path) << c.name << ": " << path.error().toStdString();
            EXPECT_EQ(path->toUtf8().size(), c.length) << c.name;
        }
    }
}

// Each path steps above the root at some point. In /x/../../y/ the depth runs 1, 0, -1, so it is
// refused although dropping the surplus step would give a plain /y.
TEST(Bookmarks, AVolumePathThatClimbsAboveTheRootIsRefused)
{
    for (const char *volume : { "/..", "/a/../..", "/../x", "/x/../../y/" }) {
        RawBookmark raw;
        const quint32 path = raw.array({ raw.string("tmp"), raw.string("x") });
        const QByteArray data = raw.finish({ { 0x1004, path }, { 0x2002, raw.string(volume) } });
        const auto stored = Bookmarks::storedPath(data);
        EXPECT_FALSE(stored) << volume << ": " << stored.valueOr(QString()).toStdString();
        EXPECT_FALSE(Bookmarks::resolve(data)) << volume;
    }
    // Dots that stay below the root clean away.
    RawBookmark raw;
    const quint32 path = raw.array({ raw.string("Notes") });
    // The single dot goes and x/.. cancels out, which leaves /Volumes/Backup before Notes is
    // added.
    const QByteArray data
            = raw.finish({ { 0x1004, path }, { 0x2002, raw.string("/Volumes/./Backup/x/..") } });
    EXPECT_EQ(Bookmarks::storedPath(data).toOptional(), QString("/Volumes/Backup/Notes"));
}
