/*
 * Exercises the decoding of NSKeyedArchiver archives into Qt values. An archive is a flat object
 * table whose entries point at each other by UID, and it is either put together by hand or
 * produced by KeyedArchiveBuilder. Hand-made archives go to the unarchiver as variants through
 * decode(), which skips the byte formats. Where bytes matter, PropertyListWriter serialises the
 * archive and decodeRoot() reads it back. The decoded root is then compared as a whole or taken
 * apart with dictionary(), dictionaryArray() and className().
 */
#include "formats/KeyedUnarchiver.h"
#include "KeyedArchiveBuilder.h"
#include "testing/PropertyListWriter.h"

#include <QDateTime>
#include <QUrl>

#include <gtest/gtest.h>

using platform::KeyedArchiveObject;
using platform::KeyedUnarchiver;
using platform::PropertyList;
using platform::PropertyListUID;
using platform::PropertyListWriter;

namespace {

// A reference has to be a PropertyListUID and not a plain number: an integer in the object table
// is data, while a UID is an index into $objects.
QVariant uid(quint64 value)
{
    return QVariant::fromValue(PropertyListUID{ value });
}

// The class list may be empty. The decoder then has only $classname to go by, as in the NSString
// and NSDate cases further down.
QVariantMap classRecord(const QString &name, const QStringList &classes)
{
    return { { "$classname", name }, { "$classes", classes } };
}

// The root defaults to entry 1 because entry 0 holds the "$null" placeholder. A test that wants a
// null root passes uid(0). References are positions in the objects list, so inserting an entry
// there shifts the targets behind it and their UIDs must be renumbered.
QVariantMap archiveOf(const QVariantList &objects, const QVariant &root = uid(1))
{
    return { { "$archiver", "NSKeyedArchiver" },
             { "$version", qint64(100000) },
             { "$top", QVariantMap{ { "root", root } } },
             { "$objects", objects } };
}

// A failure to open the archive and a failure to decode its root come back through the same
// Result, so a test need not know which stage refused it.
platform::Result<QVariant> decode(const QVariantMap &archive)
{
    const auto unarchiver = KeyedUnarchiver::create(QVariant(archive));
    if (!unarchiver)
        return unarchiver.failure();
    return unarchiver->decodeObject(KeyedUnarchiver::rootKey);
}

// The strings passed in end in Z. Without a zone they would be read as local time, and the
// expected values would depend on the machine.
QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

} // namespace

// The root at 1 pairs keys 2 to 5 with objects 6, 16, 18 and 20. Object 6 is the array that holds
// dictionary 7, whose keys 8 to 10 pair with 11 to 13. Class records sit at 14, 15, 17, 19 and 22,
// and both dictionaries share record 15.
TEST(KeyedUnarchiver, DecodesAHandBuiltArchive)
{
    // {"items": [{"Name": "Documents", "Bookmark": <data>, "visibility": 0}],
    //  "when": <date>, "where": <url>, "label": <mutable string>}
    const QVariantList objects{
        "$null",
        QVariantMap{ { "NS.keys", QVariantList{ uid(2), uid(3), uid(4), uid(5) } },
                     { "NS.objects", QVariantList{ uid(6), uid(16), uid(18), uid(20) } },
                     { "$class", uid(15) } },
        "items",
        "label",
        "when",
        "where",
        QVariantMap{ { "NS.objects", QVariantList{ uid(7) } }, { "$class", uid(14) } },
        QVariantMap{ { "NS.keys", QVariantList{ uid(8), uid(9), uid(10) } },
                     { "NS.objects", QVariantList{ uid(11), uid(12), uid(13) } },
                     { "$class", uid(15) } },
        "Bookmark",
        "Name",
        "visibility",
        QByteArray("book\0mark", 9),
        "Documents",
        qint64(0),
        classRecord("NSMutableArray", { "NSMutableArray", "NSArray", "NSObject" }),
        classRecord("NSDictionary", { "NSDictionary", "NSObject" }),
        QVariantMap{ { "NS.string", "tag" }, { "$class", uid(17) } },
        classRecord("NSMutableString", { "NSMutableString", "NSString", "NSObject" }),
        QVariantMap{ { "NS.time", 86400.5 }, { "$class", uid(19) } },
        classRecord("NSDate", { "NSDate", "NSObject" }),
        QVariantMap{ { "NS.base", uid(0) }, { "NS.relative", uid(21) }, { "$class", uid(22) } },
        "file:///Users/me/Documents/",
        classRecord("NSURL", { "NSURL", "NSObject" }),
    };
    // NS.time counts seconds from the start of 2001 in UTC, so 86400.5 is one day and half a
    // second later. NS.base refers to entry 0, the null, so NS.relative is the whole address. The
    // bytes need an explicit length of 9 because of the zero in their middle.
    const QVariantMap expected{
        { "items", QVariantList{ QVariantMap{ { "Name", "Documents" },
                                              { "Bookmark", QByteArray("book\0mark", 9) },
                                              { "visibility", qint64(0) } } } },
        { "label", "tag" },
        { "when", utc("2001-01-02T00:00:00.500Z") },
        { "where", QUrl("file:///Users/me/Documents/") },
    };
    // The two forms spell a UID differently, as a marker of its own in binary and as a CF$UID
    // dictionary in XML, so the references have to survive both.
    for (auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
        const auto bytes = PropertyListWriter::write(archiveOf(objects), format);
        ASSERT_TRUE(bytes);
        const auto root = KeyedUnarchiver::decodeRoot(*bytes);
        ASSERT_TRUE(root) << root.error().toStdString();
        EXPECT_EQ(*root, QVariant(expected));
        const auto items = KeyedUnarchiver::dictionaryArray(root->toMap().value("items"));
        ASSERT_TRUE(items);
        EXPECT_EQ(items->first().value("Name"), QVariant("Documents"));
    }
}

TEST(KeyedUnarchiver, ArchivedDatesRoundToTheNearestMillisecond)
{
    // 1042-04-26 15:31:33.448502 as stored: rounding the seconds times 1000
    // would land on the half millisecond and round away from the nearest.
    const auto root = decode(archiveOf(
            { "$null", QVariantMap{ { "NS.time", -30253163306.5515 }, { "$class", uid(2) } },
              classRecord("NSDate", { "NSDate", "NSObject" }) }));
    ASSERT_TRUE(root) << root.error().toStdString();
    // The expected time is -30253163306551 ms from the reference date. Rounding away from it would
    // give -30253163306552 ms and a fraction of .448, so the message prints milliseconds to make
    // the difference visible.
    EXPECT_EQ(root->toDateTime(), utc("1042-04-26T15:31:33.449Z"))
            << root->toDateTime().toString(Qt::ISODateWithMs).toStdString();
}

// Builder and decoder are checked against each other here, so a mistake they shared would pass.
// The hand-built archive above covers that side.
TEST(KeyedUnarchiver, DecodesWhatTheBuilderArchives)
{
    // The null inside the list must come back as an invalid QVariant in its own place, and the
    // empty dictionary must stay a dictionary. SFLListItem has no Qt counterpart, so it is
    // expected as a KeyedArchiveObject that keeps its class chain, with its fields decoded to
    // plain values.
    const QVariantMap value{
        { "list", QVariantList{ "a", qint64(2), 3.5, true, QVariant(), QByteArray("d") } },
        { "nested", QVariantMap{ { "deeper", QVariantMap{ { "x", qint64(-1) } } } } },
        { "date", utc("2020-05-06T07:08:09.250Z") },
        { "url", QUrl("file:///tmp/a%20b/") },
        { "empty", QVariantMap() },
        { "object",
          QVariant::fromValue(KeyedArchiveObject{ "SFLListItem",
                                                  { "SFLListItem", "NSObject" },
                                                  { { "name", "Desktop" },
                                                    { "order", qint64(3) },
                                                    { "flags", QVariantList{ "x" } } } }) },
    };
    using Options = KeyedArchiveBuilder::Options;
    // The defaults come first, then each of the two flags without the other. They change how the
    // archive is laid out, and none of that may show in the decoded value.
    for (const Options options : { Options{}, Options{ true, false }, Options{ false, true } }) {
        for (auto format : { PropertyList::Format::Binary, PropertyList::Format::Xml }) {
            const auto root = KeyedUnarchiver::decodeRoot(
                    KeyedArchiveBuilder::archive(value, options, format));
            ASSERT_TRUE(root) << root.error().toStdString();
            EXPECT_EQ(*root, QVariant(value)) << options.mutableClasses << options.stringObjects;
        }
    }
}

TEST(KeyedUnarchiver, FavoritesFileExposesItemsNamesBookmarksAndFlags)
{
    using Item = KeyedArchiveBuilder::FavoriteItem;
    Item recents{ "Recents", QByteArray("recents-bookmark"), 0, "UUID-1", {}, {} };
    // An item without a name must lack the key altogether, which is different from having an empty
    // name.
    Item hidden{ std::nullopt,
                 QByteArray("docs"),
                 1,
                 std::nullopt,
                 { { "com.apple.LSSharedFileList.ItemIsHidden", true } },
                 {} };
    // The last member adds raw entries to the item, here a number where a bookmark's bytes would
    // normally be.
    Item odd{ "Odd", std::nullopt, std::nullopt, std::nullopt, {}, { { "Bookmark", qint64(5) } } };
    const QByteArray file = KeyedArchiveBuilder::favoritesFile(
            { recents, hidden, odd },
            { { "com.apple.LSSharedFileList.ForceTemplateIcons", true } });

    const auto root = KeyedUnarchiver::decodeRoot(file);
    ASSERT_TRUE(root);
    const auto rootMap = KeyedUnarchiver::dictionary(*root);
    ASSERT_TRUE(rootMap);
    const auto items = KeyedUnarchiver::dictionaryArray(rootMap->value("items"));
    ASSERT_TRUE(items);
    // The size is asserted because the checks below index the list directly, up to element 2.
    ASSERT_EQ(items->size(), 3);
    // Comparing the whole map also proves that an item with no custom properties gets no
    // CustomItemProperties key.
    EXPECT_EQ((*items)[0], (QVariantMap{ { "Name", "Recents" },
                                         { "Bookmark", QByteArray("recents-bookmark") },
                                         { "visibility", qint64(0) },
                                         { "uuid", "UUID-1" } }));
    EXPECT_FALSE((*items)[1].contains("Name"));
    EXPECT_EQ((*items)[1].value("CustomItemProperties"),
              QVariant(QVariantMap{ { "com.apple.LSSharedFileList.ItemIsHidden", true } }));
    // dictionaryArray() vouches only for the elements being dictionaries. The types of the values
    // inside are left for the caller to check.
    EXPECT_EQ((*items)[2].value("Bookmark"), QVariant(qint64(5)));
    EXPECT_EQ(rootMap->value("properties"),
              QVariant(QVariantMap{ { "com.apple.LSSharedFileList.ForceTemplateIcons", true } }));
}

TEST(KeyedUnarchiver, ObjectsOfOtherShapesStayObjects)
{
    const QVariantMap dictionaryClass = classRecord("NSDictionary", { "NSDictionary", "NSObject" });
    struct Case
    {
        const char *name;
        QVariantList objects;
        QString className;
    };
    // In the first case key and value both refer to entry 3, the number 7, which cannot be a key
    // in a QVariantMap. The second has no keys but one object, so there is no pairing to make.
    const QList<Case> cases{
        { "dictionary with a number key",
          { "$null",
            QVariantMap{ { "NS.keys", QVariantList{ uid(3) } },
                         { "NS.objects", QVariantList{ uid(3) } },
                         { "$class", uid(2) } },
            dictionaryClass, qint64(7) },
          "NSDictionary" },
        { "dictionary with unequal keys and objects",
          { "$null",
            QVariantMap{ { "NS.keys", QVariantList{} },
                         { "NS.objects", QVariantList{ uid(0) } },
                         { "$class", uid(2) } },
            dictionaryClass },
          "NSDictionary" },
        { "string without text",
          { "$null", QVariantMap{ { "NS.string", qint64(1) }, { "$class", uid(2) } },
            classRecord("NSString", {}) },
          "NSString" },
        { "date without time",
          { "$null", QVariantMap{ { "$class", uid(2) } }, classRecord("NSDate", {}) },
          "NSDate" },
        { "unknown class",
          { "$null", QVariantMap{ { "$class", uid(2) } }, classRecord("NSUUID", {}) },
          "NSUUID" },
    };
    // These archives must decode without error, yet the result keeps its class name and is not
    // passed off as a dictionary, so a caller can tell the shapes apart.
    for (const auto &c : cases) {
        const auto root = decode(archiveOf(c.objects));
        ASSERT_TRUE(root) << c.name << ": " << root.error().toStdString();
        EXPECT_EQ(KeyedUnarchiver::className(*root), c.className) << c.name;
        EXPECT_FALSE(KeyedUnarchiver::dictionary(*root)) << c.name;
    }
    // A subclass of a known class decodes as its nearest known ancestor.
    const auto subclass = decode(archiveOf(
            { "$null",
              QVariantMap{ { "NS.objects", QVariantList{ uid(3) } }, { "$class", uid(2) } },
              classRecord("__NSArrayI", { "__NSArrayI", "NSArray", "NSObject" }), "x" }));
    ASSERT_TRUE(subclass);
    // __NSArrayI itself is not known, but NSArray comes next in its class list, so the result is a
    // plain list.
    EXPECT_EQ(*subclass, QVariant(QVariantList{ "x" }));
    // "$null" as the root is an absent value, not a failure.
    const auto null = decode(archiveOf({ "$null" }, uid(0)));
    ASSERT_TRUE(null);
    EXPECT_FALSE(null->isValid());
    // A dictionary array holds nothing but dictionaries.
    EXPECT_FALSE(KeyedUnarchiver::dictionaryArray(QVariantList{ QVariantMap(), "x" }));
    // An empty list qualifies, since success is judged by the presence of a result and not by its
    // size.
    EXPECT_TRUE(KeyedUnarchiver::dictionaryArray(QVariantList()));
}

TEST(KeyedUnarchiver, RejectsDamagedAndHostileArchives)
{
    const QVariantMap arrayClass = classRecord("NSArray", { "NSArray", "NSObject" });
    // The class reference is fixed at 2, so an archive that uses this helper must place arrayClass
    // third in its object list.
    auto array = [](QVariantList references) {
        return QVariantMap{ { "NS.objects", references }, { "$class", uid(2) } };
    };
    // The archive is taken by value, so the removal touches a copy and the shared baseline stays
    // intact for the other cases.
    auto without = [](QVariantMap archive, const char *key) {
        archive.remove(key);
        return archive;
    };
    auto with = [](QVariantMap archive, const char *key, const QVariant &value) {
        archive.insert(key, value);
        return archive;
    };
    const QVariantMap valid = archiveOf({ "$null", array({}), arrayClass });
    // This is the control. If the baseline itself failed to decode, the cases derived from it
    // would be refused for the wrong reason.
    ASSERT_TRUE(decode(valid));

    // A chain of arrays deeper than the limit allows.
    QVariantList deep{ "$null", array({ uid(3) }), arrayClass };
    for (int i = 3; i < 3 + PropertyList::maxDepth; ++i)
        deep.append(array({ uid(quint64(i + 1)) }));
    // The closing empty array gives the last link a valid target, so the chain can fail only by
    // its depth and not by a dangling reference.
    deep.append(array({}));
    // Forty arrays, each holding the next one twice: 2^40 values unfolded.
    QVariantList exponential{ "$null", array({ uid(3), uid(3) }), arrayClass };
    // Entries 3 to 42 each name their successor twice, and the leaf lands at 43, so the table is
    // small and no reference dangles.
    for (int i = 3; i < 43; ++i)
        exponential.append(array({ uid(quint64(i + 1)), uid(quint64(i + 1)) }));
    exponential.append("leaf");

    // In the indirect cycle, array 1 holds dictionary 3, whose only value is array 1 again, so a
    // check for direct self-reference would miss it. The bare array is a native list in the object
    // table, without the $class that an archived object carries.
    const QList<std::pair<const char *, QVariantMap>> cases{
        { "no $top", without(valid, "$top") },
        { "$top not a dictionary", with(valid, "$top", QVariantList{ uid(1) }) },
        { "no root in $top", with(valid, "$top", QVariantMap{ { "other", uid(1) } }) },
        { "no $objects", without(valid, "$objects") },
        { "another archiver", with(valid, "$archiver", "NSArchiver") },
        { "root out of range", archiveOf({ "$null" }, uid(1)) },
        { "element out of range", archiveOf({ "$null", array({ uid(9) }), arrayClass }) },
        { "object without class",
          archiveOf({ "$null", QVariantMap{ { "NS.objects", QVariantList() } } }) },
        { "class out of range", archiveOf({ "$null", QVariantMap{ { "$class", uid(7) } } }) },
        { "class without name",
          archiveOf({ "$null", QVariantMap{ { "$class", uid(2) } }, QVariantMap() }) },
        { "reference to a bare array", archiveOf({ "$null", QVariantList() }) },
        { "array contains itself", archiveOf({ "$null", array({ uid(1) }), arrayClass }) },
        { "indirect cycle", archiveOf({ "$null", array({ uid(3) }), arrayClass,
                                        QVariantMap{ { "NS.keys", QVariantList{ uid(4) } },
                                                     { "NS.objects", QVariantList{ uid(1) } },
                                                     { "$class", uid(5) } },
                                        "key", classRecord("NSDictionary", {}) }) },
        { "nesting too deep", archiveOf(deep) },
        { "sharing that unfolds too far", archiveOf(exponential) },
    };
    for (const auto &[name, archive] : cases) {
        const auto decoded = decode(archive);
        EXPECT_FALSE(decoded) << name;
        EXPECT_FALSE(decoded.error().isEmpty()) << name;
        // Writing must succeed because the damage lies in the archive and not in the property list
        // around it. Even the deep chain is flat as a property list, since its links are UIDs and
        // not nested arrays.
        const auto bytes = PropertyListWriter::writeBinary(archive);
        ASSERT_TRUE(bytes) << name;
        EXPECT_FALSE(KeyedUnarchiver::decodeRoot(*bytes)) << name;
    }
    const auto notAList = KeyedUnarchiver::create(QByteArray("not a property list"));
    EXPECT_FALSE(notAList);
    EXPECT_FALSE(notAList.error().isEmpty());
    // A well-formed property list is still no archive when its top value is a list and not a
    // dictionary.
    const auto notADictionary = KeyedUnarchiver::create(QVariant(QVariantList()));
    EXPECT_FALSE(notADictionary);
}
