/*
 * Turns the flat object table of a keyed archive into nested QVariant values. create() checks the
 * outer shape of the property list and keeps the top dictionary and the object table;
 * decodeObject() then starts a fresh Decoder at the entry for one key. The Decoder follows
 * references into the table, decodes the fields of an object before the object itself, and hands
 * the result to plainValue(), which picks a Qt type by class name or keeps the object whole. The
 * decoded objects, the step count and the first error live in the Decoder, so no decoding state
 * carries over between calls.
 */
#include "formats/KeyedUnarchiver.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

namespace platform {

const QString KeyedUnarchiver::rootKey = QStringLiteral("root");

namespace {

const QString kArchiverKey = QStringLiteral("$archiver");
const QString kArchiverName = QStringLiteral("NSKeyedArchiver");
const QString kTopKey = QStringLiteral("$top");
const QString kObjectsKey = QStringLiteral("$objects");
const QString kClassKey = QStringLiteral("$class");
const QString kClassNameKey = QStringLiteral("$classname");
const QString kClassesKey = QStringLiteral("$classes");
const QString kNull = QStringLiteral("$null");

enum class Shape { Dictionary, Array, String, Data, Url, Date, Other };

Shape shapeOf(const KeyedArchiveObject &object)
{
    // A subclass that is not listed is matched through its class list: with "MyList",
    // "NSMutableArray", "NSArray" the second name decides and the shape is Array.
    static const QHash<QString, Shape> known{
        { QStringLiteral("NSDictionary"), Shape::Dictionary },
        { QStringLiteral("NSMutableDictionary"), Shape::Dictionary },
        { QStringLiteral("NSArray"), Shape::Array },
        { QStringLiteral("NSMutableArray"), Shape::Array },
        { QStringLiteral("NSSet"), Shape::Array },
        { QStringLiteral("NSMutableSet"), Shape::Array },
        { QStringLiteral("NSOrderedSet"), Shape::Array },
        { QStringLiteral("NSMutableOrderedSet"), Shape::Array },
        { QStringLiteral("NSString"), Shape::String },
        { QStringLiteral("NSMutableString"), Shape::String },
        { QStringLiteral("NSData"), Shape::Data },
        { QStringLiteral("NSMutableData"), Shape::Data },
        { QStringLiteral("NSURL"), Shape::Url },
        { QStringLiteral("NSDate"), Shape::Date },
    };
    // The class itself decides, else its nearest known ancestor.
    if (const auto it = known.find(object.className); it != known.end())
        return *it;
    for (const auto &name : object.classes) {
        if (const auto it = known.find(name); it != known.end())
            return *it;
    }
    return Shape::Other;
}

bool isUID(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<PropertyListUID>();
}

// The plain value of an object of a known class, or the object itself when
// its fields are not of the shape that class writes.
QVariant plainValue(const KeyedArchiveObject &object)
{
    const QVariantMap &fields = object.fields;
    switch (shapeOf(object)) {
    case Shape::Dictionary: {
        // A missing list counts as empty, so an object with neither field becomes an empty map.
        // The type of each field is checked apart, since toList() gives an empty list for a
        // number, say, and would hide the wrong type.
        const QVariantList keys = fields.value(QStringLiteral("NS.keys"), QVariantList()).toList();
        const QVariant objects = fields.value(QStringLiteral("NS.objects"), QVariantList());
        if (objects.typeId() != QMetaType::QVariantList
            || fields.value(QStringLiteral("NS.keys"), QVariantList()).typeId()
                       != QMetaType::QVariantList
            || keys.size() != objects.toList().size())
            break;
        QVariantMap map;
        const QVariantList values = objects.toList();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // One key that is not a text keeps the whole object as it is, rather than losing that
            // entry.
            if (keys[i].typeId() != QMetaType::QString)
                return QVariant::fromValue(object);
            map.insert(keys[i].toString(), values[i]);
        }
        return map;
    }
    case Shape::Array: {
        const QVariant objects = fields.value(QStringLiteral("NS.objects"), QVariantList());
        if (objects.typeId() == QMetaType::QVariantList)
            return objects;
        break;
    }
    case Shape::String: {
        const QVariant string = fields.value(QStringLiteral("NS.string"));
        if (string.typeId() == QMetaType::QString)
            return string;
        const QVariant bytes = fields.value(QStringLiteral("NS.bytes"));
        if (bytes.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(bytes.toByteArray());
        break;
    }
    case Shape::Data: {
        const QVariant data = fields.value(QStringLiteral("NS.data"));
        if (data.typeId() == QMetaType::QByteArray)
            return data;
        break;
    }
    case Shape::Url: {
        const QVariant relative = fields.value(QStringLiteral("NS.relative"));
        const QVariant base = fields.value(QStringLiteral("NS.base"));
        if (relative.typeId() != QMetaType::QString)
            break;
        const QUrl url(relative.toString());
        // A base of "$null" has been decoded to an invalid QVariant and so counts as no base, like
        // a missing field.
        if (!base.isValid())
            return url;
        if (base.typeId() == QMetaType::QUrl)
            return base.toUrl().resolved(url);
        break;
    }
    case Shape::Date: {
        const QVariant time = fields.value(QStringLiteral("NS.time"));
        const int type = time.typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong
            && type != QMetaType::ULongLong)
            break;
        if (const auto date = PropertyList::dateFromReferenceSeconds(time.toDouble()))
            return *date;
        break;
    }
    case Shape::Other:
        break;
    }
    return QVariant::fromValue(object);
}

// Walks the object table from one reference. Each object is decoded once and
// shared from then on; the walk keeps the tree of values it builds within
// PropertyList's depth and size bounds however the table shares objects.
class Decoder
{
public:
    // Only a reference to the table is kept; the table must outlive the decoder.
    explicit Decoder(const QVariantList &objects)
        : m_objects(objects)
    {}

    // A value with the size of its unfolded tree. A shared object counts in full at each place it
    // is used: a number has 1 node, a list holding it twice has 3, and a list holding that list
    // twice has 7. The height is 0 for a value without children.
    struct Decoded
    {
        QVariant value;
        qint64 nodes{ 1 };
        int height{ 0 };
    };

    // Depth counts the containers and objects above the value; 0 is the top. Following a reference
    // adds no level by itself, so reference() passes the same depth back here with the fields of
    // the object.
    std::optional<Decoded> value(const QVariant &raw, int depth)
    {
        if (depth > PropertyList::maxDepth)
            return fail(QStringLiteral("nesting deeper than %1").arg(PropertyList::maxDepth));
        if (isUID(raw))
            return reference(raw.value<PropertyListUID>().value, depth);
        if (raw.typeId() == QMetaType::QVariantList) {
            Decoded result;
            QVariantList list;
            for (const auto &element : raw.toList()) {
                auto decoded = child(element, depth, result);
                if (!decoded)
                    return std::nullopt;
                list.append(decoded->value);
            }
            result.value = list;
            return result;
        }
        if (raw.typeId() == QMetaType::QVariantMap) {
            Decoded result;
            QVariantMap map;
            const QVariantMap source = raw.toMap();
            for (auto it = source.begin(); it != source.end(); ++it) {
                auto decoded = child(it.value(), depth, result);
                if (!decoded)
                    return std::nullopt;
                map.insert(it.key(), decoded->value);
            }
            result.value = map;
            return result;
        }
        return Decoded{ raw };
    }

    QString error() const { return m_error; }

private:
    // An entry with done unset is an object whose fields are being decoded right now.
    struct Entry
    {
        Decoded decoded;
        bool done{ false };
    };

    std::nullopt_t fail(const QString &text)
    {
        // The first text is kept; it names the place where the decoding stopped.
        if (m_error.isEmpty())
            m_error = text;
        return std::nullopt;
    }

    // Decodes one element of a container or object and adds it to the
    // container's counts. A successful walk takes at most maxNodes steps.
    std::optional<Decoded> child(const QVariant &raw, int depth, Decoded &parent)
    {
        // Steps run over the whole decoding, while the nodes below belong to one container. An
        // object that comes back from the cache costs one step but adds all its nodes.
        if (++m_steps > PropertyList::maxNodes)
            return fail(QStringLiteral("too many values"));
        auto decoded = value(raw, depth + 1);
        if (!decoded)
            return std::nullopt;
        parent.nodes += decoded->nodes;
        parent.height = std::max(parent.height, decoded->height + 1);
        if (parent.nodes > PropertyList::maxNodes)
            return fail(QStringLiteral("too many values"));
        return decoded;
    }

    std::optional<Decoded> reference(quint64 uid, int depth)
    {
        // Compared before the cast to qsizetype, which a very large UID would not survive.
        if (uid >= quint64(m_objects.size()))
            return fail(QStringLiteral("reference %1 out of range").arg(uid));
        // An object 5 with a field that refers to object 5 finds its own unfinished entry here;
        // without this test the walk would go round until the depth limit.
        if (const auto it = m_decoded.find(uid); it != m_decoded.end()) {
            if (!it->done)
                return fail(QStringLiteral("object %1 contains itself").arg(uid));
            // The object was decoded at some other depth, so its height has to be tested against
            // this one.
            if (depth + it->decoded.height > PropertyList::maxDepth)
                return fail(QStringLiteral("nesting deeper than %1").arg(PropertyList::maxDepth));
            return it->decoded;
        }
        const QVariant &raw = m_objects[qsizetype(uid)];
        if (raw.typeId() == QMetaType::QString && raw.toString() == kNull)
            return Decoded{ QVariant() };
        // Lists and references are taken only inside objects, not as entries of the table.
        // Refusing a bare reference also keeps a chain of them from running on, since a reference
        // adds no depth.
        if (raw.typeId() == QMetaType::QVariantList || isUID(raw))
            return fail(QStringLiteral("object %1 is not an object").arg(uid));
        if (raw.typeId() != QMetaType::QVariantMap)
            return Decoded{ raw };

        // "$class" is taken out first. Left in, it would be decoded like a field, and a class
        // record without a "$class" of its own would fail as an object without a class.
        QVariantMap fields = raw.toMap();
        auto object = classRecord(fields.take(kClassKey), uid);
        if (!object)
            return std::nullopt;
        // The unfinished entry has to stand before the fields are walked, since that is what
        // reveals a cycle. On failure it stays unfinished, which does not matter as the whole
        // decoding ends.
        m_decoded.insert(uid, Entry{});
        auto decoded = value(fields, depth);
        if (!decoded)
            return std::nullopt;
        object->fields = decoded->value.toMap();
        // The counts of the fields are kept, so a text stored as an object still has the nodes and
        // height of its field map.
        decoded->value = plainValue(*object);
        m_decoded.insert(uid, Entry{ *decoded, true });
        return decoded;
    }

    // Reads the name and the ancestors straight from the table, without value(), so a class record
    // costs no steps and needs no "$class".
    std::optional<KeyedArchiveObject> classRecord(const QVariant &reference, quint64 uid)
    {
        if (!isUID(reference))
            return fail(QStringLiteral("object %1 has no class").arg(uid));
        const quint64 classUID = reference.value<PropertyListUID>().value;
        if (classUID >= quint64(m_objects.size()))
            return fail(QStringLiteral("class of object %1 out of range").arg(uid));
        // toMap() gives an empty map for an entry such as a text, which then fails as a class
        // without a name.
        const QVariantMap record = m_objects[qsizetype(classUID)].toMap();
        const QVariant name = record.value(kClassNameKey);
        if (name.typeId() != QMetaType::QString)
            return fail(QStringLiteral("class of object %1 has no name").arg(uid));
        KeyedArchiveObject object;
        object.className = name.toString();
        for (const auto &ancestor : record.value(kClassesKey).toList()) {
            if (ancestor.typeId() == QMetaType::QString)
                object.classes.append(ancestor.toString());
        }
        return object;
    }

    const QVariantList &m_objects;
    QHash<quint64, Entry> m_decoded;
    qint64 m_steps{ 0 };
    QString m_error;
};

} // namespace

Result<KeyedUnarchiver> KeyedUnarchiver::create(const QByteArray &data)
{
    const auto propertyList = PropertyList::read(data);
    if (!propertyList)
        return propertyList.failure();
    return create(*propertyList);
}

Result<KeyedUnarchiver> KeyedUnarchiver::create(const QVariant &propertyList)
{
    if (propertyList.typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("not a keyed archive: the top is not a dictionary"));
    const QVariantMap archive = propertyList.toMap();
    // toString() also converts byte arrays, so the type is tested as well.
    if (archive.value(kArchiverKey).toString() != kArchiverName
        || archive.value(kArchiverKey).typeId() != QMetaType::QString)
        return fail(QStringLiteral("not a keyed archive: unknown archiver"));
    const QVariant top = archive.value(kTopKey);
    const QVariant objects = archive.value(kObjectsKey);
    if (top.typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("keyed archive without $top"));
    if (objects.typeId() != QMetaType::QVariantList)
        return fail(QStringLiteral("keyed archive without $objects"));
    return KeyedUnarchiver(top.toMap(), objects.toList());
}

Result<QVariant> KeyedUnarchiver::decodeRoot(const QByteArray &data)
{
    const auto unarchiver = create(data);
    if (!unarchiver)
        return unarchiver.failure();
    return unarchiver->decodeObject(rootKey);
}

Result<QVariant> KeyedUnarchiver::decodeObject(const QString &key) const
{
    const auto found = m_top.find(key);
    if (found == m_top.end())
        return fail(QStringLiteral("no object for the key \"%1\"").arg(key));
    // A new decoder for each call; objects shared between two keys are decoded again.
    Decoder decoder(m_objects);
    auto decoded = decoder.value(*found, 0);
    if (!decoded)
        return fail(decoder.error());
    return std::move(decoded->value);
}

std::optional<QVariantMap> KeyedUnarchiver::dictionary(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QVariantList> KeyedUnarchiver::array(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

// One element of another type makes the whole answer absent; an empty array gives an empty list.
std::optional<QList<QVariantMap>> KeyedUnarchiver::dictionaryArray(const QVariant &value)
{
    const auto elements = array(value);
    if (!elements)
        return std::nullopt;
    QList<QVariantMap> result;
    result.reserve(elements->size());
    for (const auto &element : *elements) {
        const auto map = dictionary(element);
        if (!map)
            return std::nullopt;
        result.append(*map);
    }
    return result;
}

std::optional<QString> KeyedUnarchiver::className(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<KeyedArchiveObject>())
        return std::nullopt;
    return value.value<KeyedArchiveObject>().className;
}

} // namespace platform
