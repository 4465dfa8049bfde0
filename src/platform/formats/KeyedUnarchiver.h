#pragma once

#include "formats/PropertyList.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace platform {

/// An archived object of a class the unarchiver has no plain value for.
struct KeyedArchiveObject
{
    /// "$classname" of its class record.
    QString className;
    /// "$classes" of its class record, the class itself first.
    QStringList classes;
    /// Its coded values by key, decoded like any other value; "$class" is left out.
    QVariantMap fields;

    friend bool operator==(const KeyedArchiveObject &, const KeyedArchiveObject &) = default;
};

/// Decodes keyed archives ("$archiver" "NSKeyedArchiver", "$top", "$objects"
/// with UID references and "$class" records) in either property-list form
/// into plain QVariant trees:
/// - the "$null" object: an invalid QVariant;
/// - numbers, Booleans, texts and data stored as they are: those values;
/// - NSDictionary and NSMutableDictionary with text keys: QVariantMap;
/// - NSArray, NSSet, NSOrderedSet and their mutable forms: QVariantList;
/// - NSString and NSMutableString: QString; NSData and NSMutableData: QByteArray;
/// - NSURL: QUrl (resolved against its base); NSDate: QDateTime (UTC);
/// - anything else, including the classes above when their values are not of
///   the expected shape or a dictionary has keys that are not texts:
///   KeyedArchiveObject.
/// So a QVariantMap in the result is always a dictionary from text to values.
///
/// Objects are decoded once and shared. An object that contains itself,
/// directly or through others, nesting deeper than PropertyList::maxDepth,
/// and sharing that unfolds into more than PropertyList::maxNodes values
/// fail the decoding with an error text; nothing throws.
class KeyedUnarchiver
{
public:
    /// The "$top" key of the archiver's root object.
    static const QString rootKey;

    /// Opens an archive from property-list data. An error when the data is
    /// not a property list of the archive's shape.
    static Result<KeyedUnarchiver> create(const QByteArray &data);
    static Result<KeyedUnarchiver> create(const QVariant &propertyList);

    /// Opens the archive and decodes its root object.
    static Result<QVariant> decodeRoot(const QByteArray &data);

    /// The keys of "$top".
    QStringList topKeys() const { return m_top.keys(); }

    /// Decodes the object under a "$top" key. An error when the key is
    /// missing or the archive is damaged on the way; an invalid QVariant for
    /// "$null".
    Result<QVariant> decodeObject(const QString &key = rootKey) const;

    /// The value when it is a decoded dictionary (a map from text to values).
    static std::optional<QVariantMap> dictionary(const QVariant &value);
    /// The value when it is a decoded array.
    static std::optional<QVariantList> array(const QVariant &value);
    /// The value when it is an array whose every element is a dictionary.
    static std::optional<QList<QVariantMap>> dictionaryArray(const QVariant &value);
    /// The class name of a KeyedArchiveObject; absent for plain values.
    static std::optional<QString> className(const QVariant &value);

private:
    KeyedUnarchiver(QVariantMap top, QVariantList objects)
        : m_top(std::move(top))
        , m_objects(std::move(objects))
    {}

    QVariantMap m_top;
    QVariantList m_objects;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::KeyedArchiveObject)
