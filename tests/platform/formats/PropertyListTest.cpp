/*
 * Checks that property lists are read and written correctly in their binary and XML forms, and
 * that damaged input is refused with a message. Round trips send values through PropertyListWriter
 * and back through PropertyList::read(), once per format. Bplist lays out binary files from
 * hand-encoded objects, so that the reader and the writer can each be held against known bytes,
 * and its trailer fields can be falsified one at a time. Both directions share the limit
 * PropertyList::maxDepth, which is tested at the limit and just beyond it. Dates are compared with
 * a table of expected values and with hand-picked rounding cases.
 */
#include "formats/PropertyList.h"
#include "PlistlibDates.h"
#include "testing/PropertyListWriter.h"

#include <QDateTime>
#include <QSize>
#include <QTimeZone>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iterator>
#include <limits>

using platform::PropertyList;
using platform::PropertyListUID;
using platform::PropertyListWriter;
using Format = PropertyList::Format;

namespace {

// In the object encodings below, the high half of the first byte is the type and the low half a
// size or count. For example, a20102 is an array of two elements, followed by references to
// objects 1 and 2.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Emits the low bytes of the value, highest first: 258 in two bytes gives 01 02, and in one byte
// just 02. A width of 0 gives nothing.
QByteArray bigEndian(quint64 value, int width)
{
    QByteArray out;
    // Positions beyond the eighth byte are filled with zeros, because shifting a 64-bit value by
    // 64 or more is undefined. The case with an offset size of nine relies on this.
    for (int i = width - 1; i >= 0; --i)
        out.append(i < 8 ? char((value >> (8 * i)) & 0xFF) : '\0');
    return out;
}

// Lays out a binary property list from hand-encoded objects, with every
// trailer field open to tampering.
struct Bplist
{
    Bplist(QList<QByteArray> objects = {})
        : objects(std::move(objects))
    {}

    QList<QByteArray> objects;
    int offsetSize{ 1 };
    // This value goes into the trailer only. References inside the objects are encoded by hand, so
    // a test that changes the size must also write its references that wide.
    int refSize{ 1 };
    quint64 top{ 0 };
    // Left empty, the count is the real number of objects. It must be given when the offset table
    // has more entries than there are objects.
    std::optional<quint64> count;
    std::optional<quint64> tableOffset;
    QList<quint64> offsets; // the objects' own offsets unless given

    // The file is the 8-byte header, the objects, the offset table and a 32-byte trailer. A lone
    // object 09 therefore sits at offset 8, the table at 9 holds the single byte 08, and the whole
    // takes 42 bytes.
    QByteArray bytes() const
    {
        QByteArray out("bplist00");
        QList<quint64> laidOut;
        for (const auto &object : objects) {
            // The offset is noted before the object is appended, so it points at the object's
            // marker byte.
            laidOut.append(quint64(out.size()));
            out.append(object);
        }
        const quint64 table = quint64(out.size());
        // A given list replaces the true offsets completely, and its length alone decides how long
        // the table becomes.
        for (quint64 offset : offsets.isEmpty() ? laidOut : offsets)
            out.append(bigEndian(offset, offsetSize));
        // Six unused bytes bring the trailer to its fixed 32 bytes, together with two size bytes
        // and three 8-byte numbers. The reader finds these fields by their distance from the end
        // of the file.
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(refSize));
        out.append(bigEndian(count.value_or(quint64(objects.size())), 8));
        out.append(bigEndian(top, 8));
        out.append(bigEndian(tableOffset.value_or(table), 8));
        return out;
    }
};

QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

QVariant uid(quint64 value)
{
    return QVariant::fromValue(PropertyListUID{ value });
}

// Nests `levels` arrays, the innermost one empty.
QVariant nestedArrays(int levels)
{
    // One level is the empty array itself, so the loop adds levels - 1 wrappers: nestedArrays(3)
    // is an array in an array in an array.
    QVariant value = QVariantList();
    for (int i = 1; i < levels; ++i)
        value = QVariantList{ value };
    return value;
}

// Returns an empty optional when writing or reading fails. The failure is recorded with EXPECT, so
// the caller's test goes on and decides for itself whether to stop.
std::optional<QVariant> roundTrip(const QVariant &value, Format format)
{
    const auto bytes = PropertyListWriter::write(value, format);
    EXPECT_TRUE(bytes) << bytes.error().toStdString();
    if (!bytes)
        return std::nullopt;
    // Confirms that the writer produced the form asked for. read() is not told the format and has
    // to recognise it from the bytes.
    EXPECT_EQ(PropertyList::isBinary(*bytes), format == Format::Binary);
    auto result = PropertyList::read(*bytes);
    EXPECT_TRUE(result) << result.error().toStdString();
    return result.toOptional();
}

// The fixture holds no state. It exists so that the tests written with TEST_P run once for each
// format.
class PropertyListRoundTrip : public testing::TestWithParam<Format>
{};

} // namespace

TEST_P(PropertyListRoundTrip, EveryTypeReadsBackEqual)
{
    // A length of 300 does not fit in the marker's low half, nor in a single length byte, so the
    // binary form needs a separate two-byte length.
    const QString longText(300, QLatin1Char('x'));
    // The integers straddle the storage widths: 255 is the last to fit one byte, 256 needs two,
    // 70000 four and 2^40 eight. The largest quint64 exceeds the signed range and needs the
    // sixteen-byte form. The texts include characters XML must escape, line endings a parser would
    // normalise, and one character outside the 16-bit range.
    const QVariantList values{
        true,
        false,
        qint64(0),
        qint64(255),
        qint64(256),
        qint64(70000),
        qint64(1) << 40,
        qint64(-1),
        std::numeric_limits<qint64>::min(),
        std::numeric_limits<qint64>::max(),
        std::numeric_limits<quint64>::max(),
        0.5,
        -1e300,
        QString(),
        QStringLiteral("ascii"),
        QStringLiteral("tab\tline\nreturn\r\n<&>\"' ]]>"),
        QStringLiteral("caf\u00e9 \u6f22\u5b57 \U0001F600"),
        longText,
        QByteArray(),
        QByteArray("\0\x01\xff", 3),
        QByteArray(1000, '\x7f'),
        utc("2001-01-01T00:00:00Z"),
        utc("1969-07-20T20:17:40Z"),
        utc("2038-01-19T03:14:08Z"),
        uid(0),
        uid(1234567),
        QVariantList(),
        QVariantMap(),
        QVariantList{ qint64(1), QStringLiteral("two"), QVariantList{ 3.0 } },
        QVariantMap{
                { QStringLiteral("k\u00e9y"), QVariantMap{ { QStringLiteral("inner"), uid(3) } } },
                { QString(), QVariantList(20, qint64(7)) } },
    };
    for (const auto &value : values) {
        const auto result = roundTrip(value, GetParam());
        ASSERT_TRUE(result);
        // QVariant compares numbers by value across types, so an integer that came back as a real
        // could still compare equal. The type is therefore checked separately.
        EXPECT_EQ(result->metaType(), value.metaType()) << value.metaType().name();
        EXPECT_EQ(*result, value) << value.toString().toStdString();
    }
}

TEST_P(PropertyListRoundTrip, NestingUpToTheLimitIsKept)
{
    EXPECT_TRUE(roundTrip(nestedArrays(PropertyList::maxDepth), GetParam()));
    // The writer itself must refuse one level more, so that it cannot produce a file the reader
    // would reject.
    const auto deeper
            = PropertyListWriter::write(nestedArrays(PropertyList::maxDepth + 1), GetParam());
    EXPECT_FALSE(deeper);
    EXPECT_TRUE(deeper.error().contains(QLatin1String("deeper"))) << deeper.error().toStdString();
}

TEST(PropertyListXmlWriter, RefusesTextsThatXmlCannotHold)
{
    // These are a control character, half of a surrogate pair, a noncharacter and a zero
    // character. The last one is a dictionary key, since keys are written as text just as values
    // are.
    const QList<QVariant> values{ QString(QChar(0x01)), QString(QChar(0xD800)),
                                  QString(QChar(0xFFFF)),
                                  QVariantMap{ { QString(QChar(0)), true } } };
    for (const auto &value : values) {
        const auto written = PropertyListWriter::writeXml(value);
        EXPECT_FALSE(written);
        EXPECT_TRUE(written.error().contains(QLatin1String("XML cannot hold")))
                << written.error().toStdString();
        EXPECT_TRUE(roundTrip(value, Format::Binary)) << "the binary form holds any text";
    }
}

TEST_P(PropertyListRoundTrip, WriterRefusesTypesWithoutAPropertyListForm)
{
    // The third value hides its QSize inside a list, so the writer has to check the elements as
    // well as the outer type.
    for (const QVariant &value : { QVariant(), QVariant(QUrl(QStringLiteral("file:///a"))),
                                   QVariant(QVariantList{ QVariant(QSize(1, 2)) }) }) {
        const auto written = PropertyListWriter::write(value, GetParam());
        EXPECT_FALSE(written);
        EXPECT_TRUE(written.error().startsWith(QLatin1String("cannot write")))
                << written.error().toStdString();
    }
}

// The returned names become part of the test names, where googletest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(BothFormats, PropertyListRoundTrip,
                         testing::Values(Format::Binary, Format::Xml), [](const auto &info) {
                             return info.param == Format::Binary ? "Binary" : "Xml";
                         });

TEST(PropertyListBinary, ReadsHandEncodedObjects)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> objects;
        QVariant expected;
    };
    // The low half of an integer marker is a power of two: 10 means one byte, 13 eight bytes, 14
    // sixteen. Lengths from 15 up are written as f with an integer after it, so 5f1010 announces
    // 16 characters. A UID marker stores its byte count less one, so 81 is followed by two bytes.
    // A dictionary lists its key references first and its value references after them.
    const QList<Case> cases{
        { "true", { hex("09") }, true },
        { "false", { hex("08") }, false },
        { "one-byte int is unsigned", { hex("10ff") }, qint64(255) },
        { "four-byte int is unsigned", { hex("12ffffffff") }, qint64(0xffffffff) },
        { "eight-byte int is signed", { hex("13fffffffffffffffe") }, qint64(-2) },
        { "sixteen-byte int above the signed range",
          { hex("1400000000000000008000000000000000") },
          QVariant(quint64(1) << 63) },
        { "sixteen-byte negative int",
          { hex("14ffffffffffffffffffffffffffffff85") },
          qint64(-123) },
        { "float", { hex("223fc00000") }, 1.5 },
        { "double", { hex("23c000000000000000") }, -2.0 },
        { "date at the reference moment",
          { hex("330000000000000000") },
          utc("2001-01-01T00:00:00Z") },
        { "date a day later", { hex("3340f5180000000000") }, utc("2001-01-02T00:00:00Z") },
        { "data", { hex("4300ff10") }, QByteArray("\x00\xff\x10", 3) },
        { "ASCII string", { hex("53616263") }, QStringLiteral("abc") },
        { "UTF-16 string", { hex("6200e90074") }, QStringLiteral("\u00e9t") },
        { "string with a length object",
          { hex("5f1010") + QByteArray(16, 'z') },
          QString(16, QLatin1Char('z')) },
        { "UID", { hex("8105dc") }, uid(0x05dc) },
        { "array", { hex("a20102"), hex("1001"), hex("516b") }, QVariantList{ qint64(1), "k" } },
        { "dictionary",
          { hex("d10102"), hex("516b"), hex("1005") },
          QVariantMap{ { QStringLiteral("k"), qint64(5) } } },
        { "shared object", { hex("a20101"), hex("5178") }, QVariantList{ "x", "x" } },
    };
    for (const auto &c : cases) {
        const auto result = PropertyList::readBinary(Bplist{ c.objects }.bytes());
        ASSERT_TRUE(result) << c.name << ": " << result.error().toStdString();
        EXPECT_EQ(*result, c.expected) << c.name;
        // The type matters as much as the value: 2^63 must arrive as quint64, while smaller
        // integers are expected as qint64.
        EXPECT_EQ(result->metaType(), c.expected.metaType()) << c.name;
    }
}

TEST(PropertyListBinary, DatesReadAsPythonsPlistlibReadsThemToTheMillisecond)
{
    const auto list = PropertyList::readBinary(QByteArray::fromBase64(PlistlibDates::binaryList));
    ASSERT_TRUE(list) << list.error().toStdString();
    const QVariantList dates = list->toList();
    // The two lists are walked in parallel below, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(dates.size(), qsizetype(std::size(PlistlibDates::expected)));
    // Mismatches are collected and reported once, with at most five examples, so that a systematic
    // error does not flood the output.
    QStringList wrong;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        const QDateTime read = dates[i].toDateTime();
        const QDateTime expected = QDateTime::fromString(QLatin1String(PlistlibDates::expected[i]),
                                                         Qt::ISODateWithMs);
        // An entry of the table that does not parse would otherwise be counted as a mistake of the
        // reader.
        ASSERT_TRUE(expected.isValid()) << PlistlibDates::expected[i];
        if (read != expected)
            wrong << read.toUTC().toString(Qt::ISODateWithMs) + QStringLiteral(" for ")
                             + QLatin1String(PlistlibDates::expected[i]);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, among them "
                                 << wrong.mid(0, 5).join(", ").toStdString();
}

TEST(PropertyList, ReferenceSecondsGiveTheNearestMillisecond)
{
    // An absent msecs means the seconds must be refused. The limit of 1e15 seconds is itself
    // accepted, and 1e18 ms still fits in qint64, but the very next double is refused, as are
    // values that are not finite. Going to the later millisecond on a half means -62.5 becomes
    // -62, where std::round would give -63.
    const struct
    {
        double seconds;
        std::optional<qint64> msecs; // from the reference date
    } cases[] = {
        { 0.0, 0 },
        { 1.0004, 1000 },
        { 1.0006, 1001 },
        { -0.0004, 0 },
        { -0.0006, -1 },
        // Exact halves (1/16 s is 62.5 ms) go to the later millisecond.
        { 0.0625, 63 },
        { -0.0625, -62 },
        { -1.9375, -1937 },
        // Just below a half: the product with 1000 rounds up to the half.
        { -30253163306.5515, -30253163306551 },
        { 1e15, qint64(1e18) },
        { std::nextafter(1e15, 2e15), std::nullopt },
        { -1e15 - 1, std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { std::numeric_limits<double>::infinity(), std::nullopt },
    };
    for (const auto &c : cases) {
        const auto date = PropertyList::dateFromReferenceSeconds(c.seconds);
        // Presence is asserted first, because the comparison below reads msecs whenever a date
        // came back.
        ASSERT_EQ(date.has_value(), c.msecs.has_value()) << c.seconds;
        if (date) {
            // Seventeen significant digits identify a double exactly. The default precision would
            // show neighbouring cases as the same number.
            EXPECT_EQ(PropertyList::referenceDate().msecsTo(*date), *c.msecs)
                    << std::setprecision(17) << c.seconds;
        }
    }
}

// A round trip cannot notice a change of layout, so these comparisons pin it down to the byte. The
// container is object 0 and its contents follow in order, a dictionary's key before its value.
TEST(PropertyListBinary, WriterProducesTheCanonicalBytes)
{
    EXPECT_EQ(*PropertyListWriter::writeBinary(true), Bplist{ { hex("09") } }.bytes());
    EXPECT_EQ(*PropertyListWriter::writeBinary(QVariantList{ qint64(1), "k" }),
              (Bplist{ { hex("a20102"), hex("1001"), hex("516b") } }.bytes()));
    EXPECT_EQ(*PropertyListWriter::writeBinary(QVariantMap{ { QStringLiteral("k"), qint64(5) } }),
              (Bplist{ { hex("d10102"), hex("516b"), hex("1005") } }.bytes()));
    EXPECT_EQ(*PropertyListWriter::writeBinary(QString(16, QLatin1Char('z'))),
              Bplist{ { hex("5f1010") + QByteArray(16, 'z') } }.bytes());
}

TEST(PropertyListBinary, RejectsDamagedAndHostileInput)
{
    // This list is 50 bytes long: 8 of header, 7 of objects, 3 of table starting at offset 15, and
    // 32 of trailer.
    const QByteArray valid = Bplist{ { hex("a20102"), hex("1001"), hex("516b") } }.bytes();
    // These helpers each start from a file with one object and falsify a single part of it, so
    // that a refusal can be traced to that part.
    auto withCount = [](quint64 count) {
        Bplist b{ { hex("09") } };
        b.count = count;
        return b.bytes();
    };
    auto withTop = [](quint64 top) {
        Bplist b{ { hex("09") } };
        b.top = top;
        return b.bytes();
    };
    auto withSizes = [](int offsetSize, int refSize) {
        Bplist b{ { hex("5161") } };
        b.offsetSize = offsetSize;
        b.refSize = refSize;
        return b.bytes();
    };
    auto withOffsets = [](QList<quint64> offsets) {
        Bplist b{ { hex("09") } };
        b.offsets = offsets;
        return b.bytes();
    };
    auto withTable = [](quint64 tableOffset) {
        Bplist b{ { hex("09") } };
        b.tableOffset = tableOffset;
        return b.bytes();
    };
    // With 300 objects, a one-byte reference cannot reach those past 255.
    Bplist refTooSmall;
    for (int i = 0; i < 300; ++i)
        refTooSmall.objects.append(hex("09"));
    // The offsets run up to 307 and need two bytes. With one byte they would be cut off, and the
    // file would be wrong in more than its reference size.
    refTooSmall.offsetSize = 2;
    // Every index points at one 64 KiB string, so that decoding each index on
    // its own would copy far more than the file holds.
    Bplist overlapping;
    overlapping.offsetSize = 4;
    overlapping.refSize = 2;
    // The marker af with 1107d0 announces 2000 elements, whose two-byte references 1 to 2000 are
    // appended below.
    QByteArray topArray = hex("af1107d0");
    for (quint64 i = 1; i <= 2000; ++i)
        topArray.append(bigEndian(i, 2));
    overlapping.objects = { topArray, hex("5f11ffff") + QByteArray(0xffff, 'a') };
    overlapping.offsets = { 8 };
    // Entries 1 to 2000 all give the start of the string, which directly follows the top array.
    // The file is under 80 kB, but 2000 separate copies of 65535 characters would come to about
    // 131 million.
    for (int i = 0; i < 2000; ++i)
        overlapping.offsets.append(8 + quint64(topArray.size()));
    // The table has 2001 entries while only two objects are stored, so the count cannot be left to
    // its default.
    overlapping.count = 2001;

    // The truncated object area loses two bytes from its middle, so the trailer still places the
    // table at 15 to 17 although the trailer itself now starts at 16. The huge length is the
    // largest signed 64-bit number, which would overflow if added to a position before being
    // checked. In the indirect cycle, array 0 holds dictionary 1, whose value is array 3, which
    // holds the dictionary again.
    const QList<std::pair<const char *, QByteArray>> cases{
        { "empty", QByteArray() },
        { "header only", QByteArray("bplist00") },
        { "wrong magic", QByteArray(valid).replace(0, 8, "bplist01") },
        { "truncated trailer", valid.chopped(1) },
        { "truncated object area", valid.left(12) + valid.right(36) },
        { "offset size zero", withSizes(0, 1) },
        { "offset size nine", withSizes(9, 1) },
        { "reference size zero", withSizes(1, 0) },
        { "no objects", withCount(0) },
        { "object count beyond the file", withCount(quint64(1) << 62) },
        { "object count with overflowing table", withCount(~quint64(0) / 2 + 2) },
        { "references too small for the count", refTooSmall.bytes() },
        { "top object out of range", withTop(1) },
        { "offset table beyond the file", withTable(1000) },
        { "offset table inside the header", withTable(4) },
        { "object offset inside the header", withOffsets({ 3 }) },
        { "object offset past the object area", withOffsets({ 9 }) },
        { "reference out of range", Bplist{ { hex("a105") } }.bytes() },
        { "array contains itself", Bplist{ { hex("a100") } }.bytes() },
        { "indirect cycle",
          Bplist{ { hex("a101"), hex("d10203"), hex("5161"), hex("a101") } }.bytes() },
        { "integer of 32 bytes", Bplist{ { hex("15") + QByteArray(32, '\1') } }.bytes() },
        { "sixteen-byte integer out of range",
          Bplist{ { hex("1400000000000000010000000000000000") } }.bytes() },
        { "truncated integer", Bplist{ { hex("13ffff") } }.bytes() },
        { "real of one byte", Bplist{ { hex("2001") } }.bytes() },
        { "date with a bad marker", Bplist{ { hex("32") + QByteArray(8, '\0') } }.bytes() },
        { "date that is not a number", Bplist{ { hex("337ff8000000000000") } }.bytes() },
        { "UID of nine bytes", Bplist{ { hex("88") + QByteArray(9, '\1') } }.bytes() },
        { "string past the object area", Bplist{ { hex("5e616263") } }.bytes() },
        { "UTF-16 string past the object area", Bplist{ { hex("630061") } }.bytes() },
        { "huge length", Bplist{ { hex("4f137fffffffffffffff") } }.bytes() },
        { "length marker that is not an integer", Bplist{ { hex("5f2161") } }.bytes() },
        { "length of sixteen bytes", Bplist{ { hex("5f14") + QByteArray(16, '\0') } }.bytes() },
        { "dictionary key that is not a string",
          Bplist{ { hex("d10102"), hex("1001"), hex("1002") } }.bytes() },
        { "null", Bplist{ { hex("00") } }.bytes() },
        { "set", Bplist{ { hex("c0") } }.bytes() },
        { "unknown marker", Bplist{ { hex("7161") } }.bytes() },
        { "overlapping objects", overlapping.bytes() },
    };
    for (const auto &[name, bytes] : cases) {
        const auto result = PropertyList::readBinary(bytes);
        EXPECT_FALSE(result) << name;
        EXPECT_FALSE(result.error().isEmpty()) << name;
        // read() chooses the reader by itself, and whichever it picks must refuse the bytes too.
        EXPECT_FALSE(PropertyList::read(bytes)) << name;
    }
}

TEST(PropertyListBinary, BoundsNestingAlsoThroughSharedObjects)
{
    // A chain of arrays, each holding the next, the last one empty.
    auto chain = [](int levels) {
        // chain(3) gives objects a10001, a10002 and a0. Two-byte references and offsets leave room
        // for chains longer than one byte could number.
        Bplist b;
        b.refSize = 2;
        b.offsetSize = 2;
        for (int i = 0; i + 1 < levels; ++i)
            b.objects.append(hex("a1") + bigEndian(quint64(i + 1), 2));
        b.objects.append(hex("a0"));
        return b;
    };
    EXPECT_TRUE(PropertyList::readBinary(chain(PropertyList::maxDepth).bytes()));
    // Together with the line above, this fixes the limit exactly: maxDepth levels are read and one
    // more is not.
    const auto deeper = PropertyList::readBinary(chain(PropertyList::maxDepth + 1).bytes());
    EXPECT_FALSE(deeper);
    EXPECT_TRUE(deeper.error().contains(QLatin1String("deeper"))) << deeper.error().toStdString();

    // The top array holds a chain of maxDepth - 1 arrays (objects 1 to h) at
    // level 1, where it just fits, and then again two levels further down,
    // where the decoded and shared chain must be refused as well.
    const quint64 h = PropertyList::maxDepth - 1;
    Bplist shared;
    shared.refSize = 2;
    shared.offsetSize = 2;
    // Along the first reference, the top and the chain make maxDepth levels. Along the second come
    // the top, objects h + 1 and h + 2 and the same chain, which makes maxDepth + 2.
    shared.objects.append(hex("a2") + bigEndian(1, 2) + bigEndian(h + 1, 2));
    for (quint64 i = 1; i < h; ++i)
        shared.objects.append(hex("a1") + bigEndian(i + 1, 2));
    shared.objects.append(hex("a0"));
    shared.objects.append(hex("a1") + bigEndian(h + 2, 2));
    // This closes the longer path by pointing back at object 1. The chain has been decoded by
    // then, so a reader that reuses finished objects must still take their depth into account.
    shared.objects.append(hex("a1") + bigEndian(1, 2));
    const auto sharedDeeper = PropertyList::readBinary(shared.bytes());
    EXPECT_FALSE(sharedDeeper);
    EXPECT_TRUE(sharedDeeper.error().contains(QLatin1String("deeper")))
            << sharedDeeper.error().toStdString();
}

TEST(PropertyListBinary, RefusesSharingThatWouldUnfoldIntoAHugeTree)
{
    // Forty arrays, each holding the next one twice: a few hundred bytes that
    // describe a tree of 2^40 values.
    Bplist b;
    // Array i refers twice to object i + 1, and the last one refers to object 40, the Boolean
    // added after the loop. One-byte references are enough for these 41 objects.
    for (int i = 0; i < 40; ++i)
        b.objects.append(hex("a2") + bigEndian(quint64(i + 1), 1) + bigEndian(quint64(i + 1), 1));
    b.objects.append(hex("09"));
    const auto result = PropertyList::readBinary(b.bytes());
    EXPECT_FALSE(result);
    // The message has to be about the number of values, which shows that the refusal does not come
    // from the nesting limit or from a bad reference.
    EXPECT_TRUE(result.error().contains(QLatin1String("too many"))) << result.error().toStdString();
}

TEST(PropertyListXml, ReadsTheDocumentForm)
{
    // The document mixes in what a reader must tolerate: spaces around a number, hexadecimal
    // digits, base64 broken over lines, and a comment between entries. The two CF$UID dictionaries
    // differ only in the type of their value, and just the one with an integer is a UID.
    const QByteArray document = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>array</key>
	<array>
		<string>a &amp; b</string>
		<integer> 0x10 </integer>
		<integer>-7</integer>
		<integer>18446744073709551615</integer>
		<real>2.5</real>
		<real>-infinity</real>
		<true/>
		<false/>
		<string/>
		<array/>
	</array>
	<!-- a comment -->
	<key>data</key>
	<data>
	AAEC
	/w==
	</data>
	<key>date</key>
	<date>2024-02-29T12:00:00Z</date>
	<key>ref</key>
	<dict><key>CF$UID</key><integer>42</integer></dict>
	<key>notRef</key>
	<dict><key>CF$UID</key><string>42</string></dict>
</dict>
</plist>
)";
    const auto result = PropertyList::read(document);
    ASSERT_TRUE(result) << result.error().toStdString();
    // The base64 lines join into the four bytes 00 01 02 ff. The largest 64-bit integer stays
    // unsigned, and the empty string element gives an empty text and not a null.
    const QVariantMap expected{
        { "array",
          QVariantList{ "a & b", qint64(16), qint64(-7), std::numeric_limits<quint64>::max(), 2.5,
                        -std::numeric_limits<double>::infinity(), true, false, QString(),
                        QVariantList() } },
        { "data", QByteArray("\x00\x01\x02\xff", 4) },
        { "date", utc("2024-02-29T12:00:00Z") },
        { "ref", uid(42) },
        { "notRef", QVariantMap{ { "CF$UID", "42" } } },
    };
    EXPECT_EQ(*result, QVariant(expected));
}

TEST(PropertyListXml, RejectsMalformedAndHostileDocuments)
{
    const QByteArray prefix = "<?xml version=\"1.0\"?>\n";
    // Cases about the content go through this helper. Those about the declaration, the root
    // element or the document type spell out the document themselves.
    auto plist = [&](const QByteArray &body) { return prefix + "<plist>" + body + "</plist>"; };
    QByteArray deep = plist(QByteArray("<array>").repeated(PropertyList::maxDepth + 1)
                            + QByteArray("</array>").repeated(PropertyList::maxDepth + 1));
    // The negative integer has a magnitude that fits in quint64 but lies below the smallest
    // qint64. The internal entities would expand to only 120 characters, so their refusal cannot
    // rest on size. The parameter entity comes with an otherwise valid body, so its declaration
    // alone must be enough to refuse the document.
    const QList<std::pair<const char *, QByteArray>> cases{
        { "empty", QByteArray() },
        { "not XML", QByteArray("hello") },
        { "truncated", plist("<dict><key>a</key><string>b</string></dict>").chopped(5) },
        { "unclosed element", prefix + "<plist><array><string>a</string></plist>" },
        { "wrong root", prefix + "<dict></dict>" },
        { "empty plist", plist("") },
        { "two values", plist("<true/><false/>") },
        { "content after the root", plist("<true/>") + "<plist/>" },
        { "unknown element", plist("<integr>1</integr>") },
        { "text in an array", plist("<array>loose</array>") },
        { "text in a plist", plist("loose<true/>") },
        { "dictionary entry without key", plist("<dict><string>a</string></dict>") },
        { "key without value", plist("<dict><key>a</key></dict>") },
        { "element inside a string", plist("<string>a<b/></string>") },
        { "bad integer", plist("<integer>12abc</integer>") },
        { "integer beyond 64 bits", plist("<integer>99999999999999999999</integer>") },
        { "negative beyond 64 bits", plist("<integer>-9999999999999999999</integer>") },
        { "bad real", plist("<real>one</real>") },
        { "bad date", plist("<date>yesterday</date>") },
        { "bad base64", plist("<data>@@@@</data>") },
        { "text in a Boolean", plist("<true>yes</true>") },
        { "nesting too deep", deep },
        { "internal entities",
          prefix
                  + "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                    "<plist><string>&b;&b;&b;</string></plist>" },
        { "external entity",
          prefix
                  + "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                    "<plist><string>&x;</string></plist>" },
        { "parameter entity",
          prefix
                  + "<!DOCTYPE plist [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]>"
                    "<plist><true/></plist>" },
        { "undeclared entity", plist("<string>&nope;</string>") },
        // UTF-7 can spell an unpaired surrogate, which no XML text may hold.
        { "unpaired surrogate",
          "<?xml version=\"1.0\" encoding=\"UTF-7\"?><plist><string>a+3ew-b</string></plist>" },
    };
    for (const auto &[name, bytes] : cases) {
        // readXml() is called directly, so that input such as the empty file reaches the XML
        // reader whatever read() would make of it.
        const auto result = PropertyList::readXml(bytes);
        EXPECT_FALSE(result) << name;
        EXPECT_FALSE(result.error().isEmpty()) << name;
    }
    // The counterpart to the case that nests too deep: with one level less the document is
    // accepted, so the limit is exact here as well.
    EXPECT_TRUE(PropertyList::readXml(
            plist(QByteArray("<array>").repeated(PropertyList::maxDepth)
                  + QByteArray("</array>").repeated(PropertyList::maxDepth))));
}
