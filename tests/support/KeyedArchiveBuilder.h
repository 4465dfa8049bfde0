#pragma once

#include "formats/KeyedUnarchiver.h"
#include "formats/PropertyList.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

/// Builds keyed archives, as the platform's keyed archiver writes them, from
/// QVariant trees, for tests of code that reads such files.
///
/// Values become archived objects the way the archiver stores them:
/// - an invalid QVariant: the "$null" object;
/// - bool, integers, double, QString, QByteArray: plain values in "$objects";
/// - QVariantList: NSArray ("NS.objects"); QVariantMap: NSDictionary
///   ("NS.keys", "NS.objects"); QDateTime: NSDate ("NS.time"); QUrl: NSURL
///   ("NS.base" "$null", "NS.relative");
/// - platform::KeyedArchiveObject: an object of its class with its fields;
///   numbers and Booleans stay inline, a QVariantList becomes an inline
///   array of references (as "NS.objects" is), anything else a reference.
/// Class records are written once per class, after the first object of it.
class KeyedArchiveBuilder
{
public:
    struct Options
    {
        /// Archive dictionaries, arrays and texts under their mutable classes.
        bool mutableClasses{ false };
        /// Archive texts as NSString objects ("NS.string") instead of plain
        /// values, except those in the fields of a KeyedArchiveObject.
        bool stringObjects{ false };
    };

    /// One element of a favorites file's "items". Keys left empty are not written.
    struct FavoriteItem
    {
        std::optional<QString> name;        // "Name"
        std::optional<QByteArray> bookmark; // "Bookmark"
        std::optional<qint64> visibility;   // "visibility"
        std::optional<QString> uuid;        // "uuid"
        QVariantMap customItemProperties;   // "CustomItemProperties", when not empty
        QVariantMap extra;                  // further keys, written as given
    };

    /// An item with just a name and bookmark data, as most favorites files hold.
    static FavoriteItem favorite(const std::optional<QString> &name,
                                 const std::optional<QByteArray> &bookmark);

    /// The archive as a property-list tree, to be tampered with before writing.
    static QVariantMap tree(const QVariant &root, Options options);
    static QVariantMap tree(const QVariant &root) { return tree(root, Options{}); }

    /// The archive as property-list data.
    static QByteArray archive(const QVariant &root, Options options,
                              platform::PropertyList::Format format
                              = platform::PropertyList::Format::Binary);
    static QByteArray archive(const QVariant &root, platform::PropertyList::Format format
                                                    = platform::PropertyList::Format::Binary)
    {
        return archive(root, Options{}, format);
    }
    /// Writes a tree made by tree() (possibly changed) as property-list data.
    static QByteArray write(const QVariantMap &tree, platform::PropertyList::Format format
                                                     = platform::PropertyList::Format::Binary);

    /// The root object of a favorites file: {"items": [...], "properties": ...}.
    static QVariantMap favoritesRoot(const QList<FavoriteItem> &items,
                                     const QVariantMap &properties = {});
    /// A whole favorites file, ready to be written to disk.
    static QByteArray favoritesFile(const QList<FavoriteItem> &items, const QVariantMap &properties,
                                    Options options);
    static QByteArray favoritesFile(const QList<FavoriteItem> &items,
                                    const QVariantMap &properties = {})
    {
        return favoritesFile(items, properties, Options{});
    }
};
