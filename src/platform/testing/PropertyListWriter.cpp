/*
 * Turns a QVariant tree into a property list in binary or XML form. Both forms classify values
 * with kindOf(), which decides what can be written at all. The binary path first flattens the tree
 * into a numbered object list, then encodes the objects in that order while noting their offsets,
 * and ends with the offset table and a trailer. The XML path writes to a stream while it recurses,
 * so it can fail with part of the text written; the caller then gets only the error.
 */
#include "testing/PropertyListWriter.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

enum class Kind { Boolean, Signed, Unsigned, Real, String, Data, Date, Array, Dictionary, UID };

// Gives nothing for a type that cannot be written, which includes an invalid variant.
// PropertyListUID is compared by meta type first because it has no built-in type id that the
// switch could name.
std::optional<Kind> kindOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<PropertyListUID>())
        return Kind::UID;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return Kind::Signed;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return Kind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::String;
    case QMetaType::QByteArray:
        return Kind::Data;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::Array;
    case QMetaType::QVariantMap:
        return Kind::Dictionary;
    default:
        return std::nullopt;
    }
}

QString unsupported(const QVariant &value)
{
    return QStringLiteral("cannot write a value of type %1")
            .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name()
                                                             : "invalid"));
}

// Finds the smallest width from one to eight bytes that holds the value; zero still takes one. So
// 255 gives 1, 256 gives 2 and 65536 gives 3. The limit of eight also keeps the shift below 64
// bits.
int bytesFor(quint64 value)
{
    int bytes = 1;
    while (bytes < 8 && (value >> (8 * bytes)) != 0)
        ++bytes;
    return bytes;
}

// Appends the low `width` bytes, most significant first: 258 at width 2 becomes 01 02. Higher
// bytes would be dropped silently, so the caller has to pass a sufficient width.
void appendNumber(QByteArray &out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Lays objects out in the order a depth-first walk meets them, the top object
// first, each container before its contents.
class BinaryWriter
{
public:
    // Use a writer for one call only, since the object list is not cleared at the start.
    bool write(const QVariant &top)
    {
        if (!collect(top, 0))
            return false;
        // Reference size first: it fixes the size of every container.
        m_refSize = bytesFor(m_objects.size());
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (size_t i = 0; i < m_objects.size(); ++i) {
            // Offsets count from the start of the output, so the first object is at 8, right after
            // the header.
            offsets.push_back(quint64(out.size()));
            encode(out, i);
        }
        const quint64 tableOffset = quint64(out.size());
        // The table starts after the last object, so a width that fits its offset fits every
        // offset in it.
        const int offsetSize = bytesFor(tableOffset);
        for (quint64 offset : offsets)
            appendNumber(out, offset, offsetSize);
        // The trailer has 32 bytes: six zero bytes, the two widths, then three eight-byte numbers.
        // These are the object count, the index of the top object, which is 0 because collect()
        // adds it first, and the table's offset.
        out.append(QByteArray(6, '\0'));
        out.append(char(offsetSize));
        out.append(char(m_refSize));
        appendNumber(out, m_objects.size(), 8);
        appendNumber(out, 0, 8);
        appendNumber(out, tableOffset, 8);
        m_result = out;
        return true;
    }

    QByteArray result() const { return m_result; }
    QString error() const { return m_error; }

private:
    struct Object
    {
        QVariant value;
        Kind kind;
        std::vector<quint64> children; // keys first for dictionaries
    };

    // Appends the value, then its contents, and stores the indices of the contents in the
    // container. A dictionary with a = 1 and b = 2 is listed as dictionary, a, b, 1, 2, and its
    // children are 1, 2, 3, 4. On failure the list stays partly filled and m_error holds the
    // reason.
    bool collect(const QVariant &value, int depth)
    {
        const auto kind = kindOf(value);
        if (!kind) {
            m_error = unsupported(value);
            return false;
        }
        const quint64 index = m_objects.size();
        m_objects.push_back({ value, *kind, {} });
        if (*kind != Kind::Array && *kind != Kind::Dictionary)
            return true;
        // Only containers are held to the limit, so a plain value may still sit inside the deepest
        // container allowed.
        if (depth >= PropertyList::maxDepth) {
            m_error = QStringLiteral("nesting deeper than %1").arg(PropertyList::maxDepth);
            return false;
        }
        // The indices go into a local vector first: the recursion appends to m_objects and may
        // move its elements, so a reference to this entry could dangle. It is looked up again by
        // index at the end.
        std::vector<quint64> children;
        if (*kind == Kind::Array) {
            for (const auto &element : value.toList()) {
                // The list's size before the call is the index that the element is about to get.
                children.push_back(m_objects.size());
                if (!collect(element, depth + 1))
                    return false;
            }
        } else {
            const auto map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) {
                children.push_back(m_objects.size());
                // The result can be ignored, because a key is a string and collect() accepts every
                // string.
                collect(it.key(), depth + 1);
            }
            // This walks the same map in the same order, so the nth value belongs to the nth key.
            for (auto it = map.begin(); it != map.end(); ++it) {
                children.push_back(m_objects.size());
                if (!collect(it.value(), depth + 1))
                    return false;
            }
        }
        m_objects[index].children = std::move(children);
        return true;
    }

    // Writes the type in the high four bits and the count in the low four. The value 15 there
    // means that the count follows as an integer object. With type 0xA0, a count of 3 gives A3,
    // and 300 gives AF 11 01 2C.
    static void marker(QByteArray &out, quint8 type, quint64 count)
    {
        if (count < 15) {
            out.append(char(type | count));
            return;
        }
        out.append(char(type | 0x0F));
        const int width = bytesFor(count);
        // Integer objects state their width as a power of two, so a count that needs three bytes
        // is written in four, and one that needs five to seven is written in eight.
        const int exponent = width == 1 ? 0 : width == 2 ? 1 : width <= 4 ? 2 : 3;
        out.append(char(0x10 | exponent));
        appendNumber(out, count, 1 << exponent);
    }

    static void real(QByteArray &out, quint8 type, double value)
    {
        quint64 bits;
        // Copying the bytes is the well-defined way to get the bits of a double; appendNumber()
        // then puts them in big-endian order whatever the machine uses.
        std::memcpy(&bits, &value, sizeof bits);
        out.append(char(type));
        appendNumber(out, bits, 8);
    }

    void encode(QByteArray &out, size_t index) const
    {
        const Object &object = m_objects[index];
        const QVariant &value = object.value;
        switch (object.kind) {
        case Kind::Boolean:
            out.append(char(value.toBool() ? 0x09 : 0x08));
            return;
        case Kind::Signed:
        case Kind::Unsigned: {
            const bool negative = object.kind == Kind::Signed && value.toLongLong() < 0;
            const quint64 bits = object.kind == Kind::Signed ? quint64(value.toLongLong())
                                                             : value.toULongLong();
            if (negative || bits > quint64(std::numeric_limits<qint64>::max())) {
                // Negative numbers take eight bytes; unsigned ones beyond the
                // signed range take sixteen, the high half zero.
                out.append(char(negative ? 0x13 : 0x14));
                if (!negative)
                    appendNumber(out, 0, 8);
                appendNumber(out, bits, 8);
                return;
            }
            // The width is rounded up to 1, 2, 4 or 8 bytes: 5 gives 10 05, while 70000 needs
            // three bytes and is written as 12 00 01 11 70.
            const int width = bytesFor(bits);
            const int exponent = width == 1 ? 0 : width == 2 ? 1 : width <= 4 ? 2 : 3;
            out.append(char(0x10 | exponent));
            appendNumber(out, bits, 1 << exponent);
            return;
        }
        case Kind::Real:
            real(out, 0x23, value.toDouble());
            return;
        case Kind::Date:
            // Dates are seconds from the reference date, negative before it; dividing by 1000.0
            // keeps the milliseconds as a fraction.
            real(out, 0x33,
                 double(PropertyList::referenceDate().msecsTo(value.toDateTime())) / 1000.0);
            return;
        case Kind::Data: {
            const QByteArray data = value.toByteArray();
            marker(out, 0x40, quint64(data.size()));
            out.append(data);
            return;
        }
        case Kind::String: {
            const QString text = value.toString();
            const bool ascii = std::all_of(text.begin(), text.end(),
                                           [](QChar c) { return c.unicode() < 0x80; });
            if (ascii) {
                marker(out, 0x50, quint64(text.size()));
                out.append(text.toLatin1());
                return;
            }
            // One character beyond ASCII switches the whole text to two-byte units. The count is
            // in UTF-16 units, not characters, so a surrogate pair counts as two.
            marker(out, 0x60, quint64(text.size()));
            for (QChar c : text)
                appendNumber(out, c.unicode(), 2);
            return;
        }
        case Kind::UID: {
            const quint64 uid = value.value<PropertyListUID>().value;
            const int width = bytesFor(uid);
            // The low bits hold the width minus one, and any width is allowed here, unlike for
            // integers: 5 gives 80 05 and 300 gives 81 01 2C.
            out.append(char(0x80 | (width - 1)));
            appendNumber(out, uid, width);
            return;
        }
        case Kind::Array:
        case Kind::Dictionary: {
            // A dictionary's children hold both keys and values, so two pairs mean four references
            // but a count of 2.
            const quint64 count = object.kind == Kind::Array ? object.children.size()
                                                             : object.children.size() / 2;
            marker(out, object.kind == Kind::Array ? 0xA0 : 0xD0, count);
            for (quint64 child : object.children)
                appendNumber(out, child, m_refSize);
            return;
        }
        }
    }

    std::vector<Object> m_objects;
    int m_refSize{ 1 };
    QByteArray m_result;
    QString m_error;
};

// The stream writer leaves carriage returns as they are, and a reader turns
// them into line feeds; as character references they survive.
void writeText(QXmlStreamWriter &xml, const QString &element, const QString &text)
{
    xml.writeStartElement(element);
    // A text with n carriage returns splits into n + 1 parts, with one reference written before
    // each part but the first. Empty parts, as at a leading or doubled return, write no characters
    // but keep their reference.
    const auto parts = QStringView(text).split(u'\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            xml.writeCharacters(parts[i].toString());
    }
    xml.writeEndElement();
}

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
    // Seventeen significant digits are enough for any finite double to be read back unchanged.
    return QString::number(value, 'g', 17);
}

// Writes one value and calls itself for the contents of containers. On failure it sets `error` and
// returns at once with elements still open, so the output must then be discarded.
bool writeXmlValue(QXmlStreamWriter &xml, const QVariant &value, int depth, QString &error)
{
    const auto kind = kindOf(value);
    if (!kind) {
        error = unsupported(value);
        return false;
    }
    if ((*kind == Kind::Array || *kind == Kind::Dictionary) && depth >= PropertyList::maxDepth) {
        error = QStringLiteral("nesting deeper than %1").arg(PropertyList::maxDepth);
        return false;
    }
    switch (*kind) {
    case Kind::Boolean:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case Kind::Signed:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case Kind::Unsigned:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
        return true;
    case Kind::Real:
        xml.writeTextElement(QStringLiteral("real"), realText(value.toDouble()));
        return true;
    case Kind::String:
        if (!PropertyList::isXmlText(value.toString())) {
            error = QStringLiteral("text with characters XML cannot hold");
            return false;
        }
        writeText(xml, QStringLiteral("string"), value.toString());
        return true;
    case Kind::Data:
        xml.writeTextElement(QStringLiteral("data"),
                             QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    case Kind::Date:
        // Converting to UTC first keeps the instant the same and makes the text end in Z.
        xml.writeTextElement(QStringLiteral("date"),
                             value.toDateTime().toUTC().toString(Qt::ISODate));
        return true;
    case Kind::UID:
        // XML has no element for a UID here, so it becomes a dictionary with the single key
        // CF$UID.
        xml.writeStartElement(QStringLiteral("dict"));
        xml.writeTextElement(QStringLiteral("key"), QStringLiteral("CF$UID"));
        xml.writeTextElement(QStringLiteral("integer"),
                             QString::number(value.value<PropertyListUID>().value));
        xml.writeEndElement();
        return true;
    case Kind::Array:
        xml.writeStartElement(QStringLiteral("array"));
        for (const auto &element : value.toList()) {
            if (!writeXmlValue(xml, element, depth + 1, error))
                return false;
        }
        xml.writeEndElement();
        return true;
    case Kind::Dictionary: {
        xml.writeStartElement(QStringLiteral("dict"));
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!PropertyList::isXmlText(it.key())) {
                error = QStringLiteral("key with characters XML cannot hold");
                return false;
            }
            writeText(xml, QStringLiteral("key"), it.key());
            if (!writeXmlValue(xml, it.value(), depth + 1, error))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    }
    return false;
}

} // namespace

Result<QByteArray> PropertyListWriter::write(const QVariant &value, PropertyList::Format format)
{
    return format == PropertyList::Format::Binary ? writeBinary(value) : writeXml(value);
}

Result<QByteArray> PropertyListWriter::writeBinary(const QVariant &value)
{
    BinaryWriter writer;
    if (!writer.write(value))
        return fail(writer.error());
    return writer.result();
}

Result<QByteArray> PropertyListWriter::writeXml(const QVariant &value)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    // A negative indent makes the stream writer use tabs, here one per level.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    QString failure;
    if (!writeXmlValue(xml, value, 0, failure))
        return fail(failure);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace platform
