#pragma once

#include "formats/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

/// Writes QVariant trees as property lists, in the types PropertyList reads:
/// bool, signed and unsigned integers, double and float, QString, QByteArray,
/// QDateTime, QVariantList and QStringList, QVariantMap, PropertyListUID.
/// Any other type, or nesting deeper than PropertyList::maxDepth, fails with
/// an error text, and so do texts with characters XML cannot hold (most
/// control characters, unpaired surrogates) in the XML form. Binary output stores each value once
/// per occurrence; XML dates keep whole seconds, as the format does.
class PropertyListWriter
{
public:
    static Result<QByteArray> write(const QVariant &value, PropertyList::Format format);
    static Result<QByteArray> writeBinary(const QVariant &value);
    static Result<QByteArray> writeXml(const QVariant &value);
};

} // namespace platform
