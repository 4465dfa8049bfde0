/*
 * Flattens a QVariant tree into the object table of a keyed archive and writes the result as a
 * property list. tree() hands the root to one Encoder, which walks down the values, appends
 * objects to its table and gives back UIDs that stand for them in their parents. The filled table
 * then goes under "$objects", with the root's UID under "$top". favoritesRoot() makes such a root
 * from favorites items, and archive() runs tree() and write() in turn.
 */
#include "KeyedArchiveBuilder.h"

#include "testing/PropertyListWriter.h"

#include <QDateTime>
#include <QHash>
#include <QUrl>

using platform::KeyedArchiveObject;
using platform::PropertyListUID;

namespace {

QVariant uid(qsizetype index)
{
    return QVariant::fromValue(PropertyListUID{ quint64(index) });
}

// Kinds that object() stores in a field itself; a kind not named here is represented by references
// into the table.
bool isInline(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

class Encoder
{
public:
    explicit Encoder(KeyedArchiveBuilder::Options options)
        : m_options(options)
    {
        // Index 0 must hold "$null" before anything else is appended, because reference() answers
        // uid(0) for an invalid value.
        m_objects.append(QStringLiteral("$null"));
    }

    QVariantList objects() const { return m_objects; }

    // Appends the value's object and returns its reference.
    QVariant reference(const QVariant &value)
    {
        if (!value.isValid())
            return uid(0);
        // Tested before the switch because this type's id is assigned at run time and cannot be a
        // case label.
        if (value.metaType() == QMetaType::fromType<KeyedArchiveObject>())
            return object(value.value<KeyedArchiveObject>());
        switch (value.typeId()) {
        case QMetaType::QString:
            if (m_options.stringObjects)
                return object(classed(m_options.mutableClasses ? "NSMutableString" : "NSString",
                                      { { QStringLiteral("NS.string"), value } }));
            break;
        case QMetaType::QStringList:
        case QMetaType::QVariantList:
            // toList() also turns a QStringList into a QVariantList, the type object() needs to
            // write an inline array of references.
            return object(classed(m_options.mutableClasses ? "NSMutableArray" : "NSArray",
                                  { { QStringLiteral("NS.objects"), value.toList() } }));
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            QVariantList keys;
            for (const auto &key : map.keys())
                keys.append(key);
            // QMap gives keys() and values() in the same order, so the two arrays pair up by
            // index. As a root with default options, {"a": 5, "b": 6} takes entry 1, its keys 2
            // and 3, its values 4 and 5, and the class record 6.
            return object(classed(m_options.mutableClasses ? "NSMutableDictionary" : "NSDictionary",
                                  { { QStringLiteral("NS.keys"), keys },
                                    { QStringLiteral("NS.objects"), map.values() } }));
        }
        case QMetaType::QDateTime: {
            // Milliseconds become fractional seconds: 1500 ms after the reference date is 1.5, and
            // earlier dates are negative.
            const double seconds
                    = double(platform::PropertyList::referenceDate().msecsTo(value.toDateTime()))
                      / 1000.0;
            return object(classed("NSDate", { { QStringLiteral("NS.time"), seconds } }));
        }
        case QMetaType::QUrl:
            return object(classed("NSURL", { { QStringLiteral("NS.base"), QVariant() },
                                             { QStringLiteral("NS.relative"),
                                               value.toUrl().toString(QUrl::FullyEncoded) } }));
        default:
            break;
        }
        m_objects.append(value);
        return uid(m_objects.size() - 1);
    }

private:
    static KeyedArchiveObject classed(const char *name, QVariantMap fields)
    {
        const QString className = QString::fromLatin1(name);
        QStringList classes{ className };
        // The nine letters of "NSMutable" are cut, so "NSMutableArray" lists NSMutableArray,
        // NSArray, NSObject.
        if (className.startsWith(QLatin1String("NSMutable")))
            classes.append(QStringLiteral("NS") + className.mid(9));
        classes.append(QStringLiteral("NSObject"));
        return KeyedArchiveObject{ className, classes, std::move(fields) };
    }

    QVariant object(const KeyedArchiveObject &object)
    {
        // The entry is reserved before the fields are encoded, so a root object lands at index 1,
        // ahead of its contents. It is filled in by index at the end, since the nested calls
        // append to the list and may move its storage.
        const qsizetype index = m_objects.size();
        m_objects.append(QVariant());
        QVariantMap fields;
        for (auto it = object.fields.begin(); it != object.fields.end(); ++it) {
            const QVariant &value = it.value();
            if (isInline(value)) {
                fields.insert(it.key(), value);
            } else if (value.typeId() == QMetaType::QVariantList) {
                QVariantList references;
                // Even a number gets its own table entry here, unlike one that is a field by
                // itself.
                for (const auto &element : value.toList())
                    references.append(reference(element));
                fields.insert(it.key(), references);
            } else if (value.typeId() == QMetaType::QString) {
                // Fields hold their texts plainly, also an NSString's own.
                m_objects.append(value);
                fields.insert(it.key(), uid(m_objects.size() - 1));
            } else {
                fields.insert(it.key(), reference(value));
            }
        }
        fields.insert(QStringLiteral("$class"), classReference(object));
        m_objects[index] = fields;
        return uid(index);
    }

    QVariant classReference(const KeyedArchiveObject &object)
    {
        // The key covers the class list too, so objects of one name with different lists get
        // separate records.
        const QString key = object.className + QLatin1Char('\n') + object.classes.join('\n');
        if (const auto it = m_classes.find(key); it != m_classes.end())
            return uid(*it);
        // Appended directly, since reference() would encode the map as an NSDictionary.
        m_objects.append(QVariantMap{ { QStringLiteral("$classname"), object.className },
                                      { QStringLiteral("$classes"), object.classes } });
        m_classes.insert(key, m_objects.size() - 1);
        return uid(m_objects.size() - 1);
    }

    KeyedArchiveBuilder::Options m_options;
    QVariantList m_objects;
    QHash<QString, qsizetype> m_classes;
};

} // namespace

QVariantMap KeyedArchiveBuilder::tree(const QVariant &root, Options options)
{
    Encoder encoder(options);
    // Must run before objects() is called, which returns the table as filled so far.
    const QVariant rootReference = encoder.reference(root);
    return QVariantMap{
        { QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver") },
        { QStringLiteral("$version"), qint64(100000) },
        { QStringLiteral("$top"), QVariantMap{ { QStringLiteral("root"), rootReference } } },
        { QStringLiteral("$objects"), encoder.objects() },
    };
}

QByteArray KeyedArchiveBuilder::archive(const QVariant &root, Options options,
                                        platform::PropertyList::Format format)
{
    return write(tree(root, options), format);
}

QByteArray KeyedArchiveBuilder::write(const QVariantMap &tree,
                                      platform::PropertyList::Format format)
{
    // A tree that cannot be written yields an empty array.
    return platform::PropertyListWriter::write(tree, format).valueOr(QByteArray());
}

QVariantMap KeyedArchiveBuilder::favoritesRoot(const QList<FavoriteItem> &items,
                                               const QVariantMap &properties)
{
    QVariantList elements;
    for (const auto &item : items) {
        QVariantMap element;
        // An optional that holds an empty text still writes its key; one without a value leaves
        // the key out.
        if (item.name)
            element.insert(QStringLiteral("Name"), *item.name);
        if (item.bookmark)
            element.insert(QStringLiteral("Bookmark"), *item.bookmark);
        if (item.visibility)
            element.insert(QStringLiteral("visibility"), *item.visibility);
        if (item.uuid)
            element.insert(QStringLiteral("uuid"), *item.uuid);
        if (!item.customItemProperties.isEmpty())
            element.insert(QStringLiteral("CustomItemProperties"), item.customItemProperties);
        // Inserted last, so an extra key such as "Name" replaces the value set above.
        for (auto it = item.extra.begin(); it != item.extra.end(); ++it)
            element.insert(it.key(), it.value());
        elements.append(element);
    }
    return QVariantMap{ { QStringLiteral("items"), elements },
                        { QStringLiteral("properties"), properties } };
}

QByteArray KeyedArchiveBuilder::favoritesFile(const QList<FavoriteItem> &items,
                                              const QVariantMap &properties, Options options)
{
    return archive(favoritesRoot(items, properties), options);
}

KeyedArchiveBuilder::FavoriteItem
KeyedArchiveBuilder::favorite(const std::optional<QString> &name,
                              const std::optional<QByteArray> &bookmark)
{
    FavoriteItem item;
    item.name = name;
    item.bookmark = bookmark;
    return item;
}
