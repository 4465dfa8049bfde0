#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

/// A reference into a keyed archive's object table, as binary property lists
/// store it (marker 0x8n). XML property lists spell it as a dictionary whose
/// only key is "CF$UID".
struct PropertyListUID
{
    quint64 value{ 0 };

    friend bool operator==(const PropertyListUID &, const PropertyListUID &) = default;
};

/// Reads property lists in the binary ("bplist00") and XML forms into QVariant
/// trees: Boolean -> bool, integer -> qint64 (quint64 only for values above the
/// signed range), real -> double, string -> QString, data -> QByteArray,
/// date -> QDateTime (UTC), array -> QVariantList, dictionary -> QVariantMap,
/// UID -> PropertyListUID.
///
/// The input is treated as hostile: every offset, size and count is checked
/// against the buffer, objects that contain themselves and nesting deeper than
/// maxDepth are refused, and so are binary lists whose shared objects would
/// unfold into more than maxNodes values, so that whoever walks the result
/// does bounded work. Every failure is an error text.
class PropertyList
{
public:
    enum class Format { Binary, Xml };

    /// Containers may lie at most this many levels below the top object, exclusive:
    /// the top object is at level 0, a container at level maxDepth is refused.
    static constexpr int maxDepth = 512;
    /// The most values a result may hold, counted as a tree walk meets them.
    static constexpr qint64 maxNodes = qint64(1) << 20;

    /// Reads either form, told apart by the binary magic.
    static Result<QVariant> read(const QByteArray &data);
    static Result<QVariant> readBinary(const QByteArray &data);
    static Result<QVariant> readXml(const QByteArray &data);

    /// Whether the data starts like a binary property list.
    static bool isBinary(const QByteArray &data);

    /// Whether a text consists of characters an XML document can hold: not
    /// most control characters, U+FFFE, U+FFFF or unpaired surrogates.
    static bool isXmlText(const QString &text);

    /// Binary dates, and the archived dates of keyed archives, count seconds
    /// from this moment: 2001-01-01 00:00 UTC.
    static const QDateTime &referenceDate();
    /// The moment that many seconds from the reference date, to the nearest
    /// millisecond (halves round to the later one); absent for seconds that
    /// are not finite or lie beyond any date a QDateTime can hold to the
    /// millisecond.
    static std::optional<QDateTime> dateFromReferenceSeconds(double seconds);
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyListUID)
