/*
 * Turns property lists, binary or XML, into QVariant trees. read() looks at the first bytes and
 * picks a reader. BinaryReader checks the trailer, then follows references from the top object
 * through the offset table, decoding each table index once; XmlReader pulls tokens from a stream
 * and descends with the elements. Both keep the text of the first error, hold to the same depth
 * limit and give references between objects as PropertyListUID, so that callers can treat the two
 * forms alike. The date conversion also serves callers that hold plain seconds, and the text check
 * guards what XML can carry.
 */
#include "formats/PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr char kBinaryMagic[] = "bplist00";
constexpr quint64 kHeaderSize = 8;
constexpr quint64 kTrailerSize = 32;
// Far beyond any real date, yet small enough that milliseconds fit in 64 bits.
constexpr double kMaxDateSeconds = 1e15;

// Decodes one binary property list. Objects are decoded once per index and
// shared from then on; the reader keeps three budgets so that crafted tables
// cannot make it work or allocate beyond the size of the input: the values
// met in a tree walk (maxNodes), the references followed, and the bytes
// copied out of the object area.
class BinaryReader
{
public:
    // Keeps a pointer into the caller's bytes, which must stay alive and unchanged while the
    // reader works. The values it returns hold copies of their bytes.
    explicit BinaryReader(const QByteArray &data)
        : m_data(reinterpret_cast<const uchar *>(data.constData()))
        , m_size(quint64(data.size()))
        , m_byteBudget(quint64(data.size()))
    {}

    std::optional<QVariant> read()
    {
        if (!readTrailer())
            return std::nullopt;
        return object(m_topObject, 0);
    }

    QString error() const { return m_error; }

private:
    // The result for one table index. nodes is the size of the tree with shared objects counted at
    // each use, height the number of container levels, and done is false while the object is still
    // being decoded further up the call chain.
    struct Decoded
    {
        QVariant value;
        qint64 nodes{ 0 };
        int height{ 0 };
        bool done{ false };
    };

    std::nullopt_t fail(const QString &text)
    {
        // Later texts are dropped, as the first one lies closest to the cause.
        if (m_error.isEmpty())
            m_error = text;
        return std::nullopt;
    }

    bool refuse(const QString &text)
    {
        fail(text);
        return false;
    }

    // A big-endian unsigned number of 1 to 8 bytes that must lie before `end`.
    std::optional<quint64> number(quint64 offset, quint64 width, quint64 end) const
    {
        // offset > end is tested before end - offset, which would wrap around otherwise.
        if (width == 0 || width > 8 || offset > end || width > end - offset)
            return std::nullopt;
        quint64 value = 0;
        for (quint64 i = 0; i < width; ++i)
            value = (value << 8) | m_data[offset + i];
        return value;
    }

    bool readTrailer()
    {
        // Header, one object byte, one byte of offset table and trailer: 42 bytes at least. The
        // reads below rely on this length.
        if (m_size < kHeaderSize + 1 + 1 + kTrailerSize)
            return refuse(QStringLiteral("binary property list too short"));
        if (std::memcmp(m_data, kBinaryMagic, kHeaderSize) != 0)
            return refuse(QStringLiteral("not a binary property list"));
        const quint64 trailer = m_size - kTrailerSize;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        // These three numbers end at trailer + 32 at the latest, which is the end of the data, so
        // number() cannot come back empty here.
        m_objectCount = *number(trailer + 8, 8, m_size);
        m_topObject = *number(trailer + 16, 8, m_size);
        m_tableOffset = *number(trailer + 24, 8, m_size);
        if (m_offsetSize < 1 || m_offsetSize > 8)
            return refuse(QStringLiteral("bad offset size %1").arg(m_offsetSize));
        if (m_refSize < 1 || m_refSize > 8)
            return refuse(QStringLiteral("bad object reference size %1").arg(m_refSize));
        // Dividing keeps a huge count from overflowing, and a count that passes makes the product
        // in the table check below fit as well. With 100 bytes before the trailer and 2-byte
        // offsets, at most 50 objects pass.
        if (m_objectCount == 0 || m_objectCount > trailer / m_offsetSize)
            return refuse(QStringLiteral("bad object count"));
        // One-byte references reach 256 objects. Eight-byte ones are left out because a shift by
        // 64 bits is undefined.
        if (m_refSize < 8 && m_objectCount > (quint64(1) << (8 * m_refSize)))
            return refuse(QStringLiteral("object references too small for the object count"));
        if (m_topObject >= m_objectCount)
            return refuse(QStringLiteral("top object out of range"));
        // The table must start after at least one object byte and end no later than the trailer
        // starts. From here on each index below m_objectCount has its entry inside the table.
        if (m_tableOffset < kHeaderSize + 1 || m_tableOffset > trailer
            || m_objectCount * m_offsetSize > trailer - m_tableOffset)
            return refuse(QStringLiteral("offset table out of range"));
        return true;
    }

    // The length of a data, string or container object: the marker's low
    // nibble, or an integer object right after the marker when that is 0xF.
    std::optional<quint64> length(quint8 marker, quint64 &cursor)
    {
        // Marker 0x53 means 3 characters. 0x5F 0x10 0x14 means 20: 0x10 announces a one-byte
        // integer and 0x14 is its value, and cursor ends up behind it.
        const quint64 nibble = marker & 0x0F;
        if (nibble != 0x0F)
            return nibble;
        if (cursor >= m_tableOffset)
            return fail(QStringLiteral("truncated length"));
        const quint8 intMarker = m_data[cursor++];
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
            return fail(QStringLiteral("bad length marker"));
        const quint64 width = quint64(1) << (intMarker & 0x0F);
        const auto value = number(cursor, width, m_tableOffset);
        if (!value)
            return fail(QStringLiteral("truncated length"));
        // The bound keeps doubled counts and count * width in the callers from overflowing.
        if (*value > m_size)
            return fail(QStringLiteral("length beyond the end of the data"));
        cursor += width;
        return value;
    }

    // Checks that `count` items of `width` bytes fit between cursor and the
    // offset table, and takes their bytes out of the copy budget when asked.
    bool fits(quint64 cursor, quint64 count, quint64 width, bool copied)
    {
        // Dividing avoids an overflow in count * width. cursor has to be at or before the offset
        // table, and width must not be 0.
        if (count > (m_tableOffset - cursor) / width)
            return refuse(QStringLiteral("object runs past the object area"));
        if (copied) {
            // Each index is decoded once, so objects that lie apart cannot copy more bytes in all
            // than the data has. Running out means that several offsets lead to the same bytes.
            if (count * width > m_byteBudget)
                return refuse(QStringLiteral("objects overlap"));
            m_byteBudget -= count * width;
        }
        return true;
    }

    std::optional<QVariant> integer(quint8 marker, quint64 cursor)
    {
        // The low nibble is the power of two of the width: 0x10 has 1 byte, 0x13 has 8 and 0x14
        // has 16.
        const int exponent = marker & 0x0F;
        if (exponent > 4)
            return fail(QStringLiteral("bad integer size"));
        if (exponent < 4) {
            const auto value = number(cursor, quint64(1) << exponent, m_tableOffset);
            if (!value)
                return fail(QStringLiteral("truncated integer"));
            // Eight-byte integers are signed; shorter ones are unsigned.
            return QVariant(qint64(*value));
        }
        // Sixteen bytes are taken when the value fits 64 bits. An upper half of 0 gives a number
        // from 0 up, unsigned only from 2^63 on; an upper half of all ones with the top bit of the
        // lower half set is a negative qint64, so 16 bytes of 0xFF give -1.
        const auto high = number(cursor, 8, m_tableOffset);
        const auto low = number(cursor + 8, 8, m_tableOffset);
        if (!high || !low)
            return fail(QStringLiteral("truncated integer"));
        if (*high == 0)
            return *low >> 63 ? QVariant(quint64(*low)) : QVariant(qint64(*low));
        if (*high == std::numeric_limits<quint64>::max() && (*low >> 63))
            return QVariant(qint64(*low));
        return fail(QStringLiteral("integer out of range"));
    }

    // number() has already put the bytes in order, so the bits only need copying into a
    // floating-point variable: 0x3FC00000 gives 1.5. An empty result leaves the error text to the
    // caller.
    std::optional<double> real(quint64 width, quint64 cursor) const
    {
        const auto bits = number(cursor, width, m_tableOffset);
        if (!bits)
            return std::nullopt;
        if (width == 4) {
            const quint32 narrow = quint32(*bits);
            float value;
            std::memcpy(&value, &narrow, sizeof value);
            return double(value);
        }
        double value;
        std::memcpy(&value, &*bits, sizeof value);
        return value;
    }

    std::optional<QVariant> object(quint64 index, int depth)
    {
        if (depth > PropertyList::maxDepth)
            return fail(QStringLiteral("nesting deeper than %1").arg(PropertyList::maxDepth));
        auto found = m_decoded.find(index);
        if (found != m_decoded.end()) {
            if (!found->done)
                return fail(QStringLiteral("object %1 contains itself").arg(index));
            // A cached object was checked at the depth where it was first met. One of height 3
            // that is met again at maxDepth - 2 would reach one level too deep.
            if (depth + found->height > PropertyList::maxDepth)
                return fail(QStringLiteral("nesting deeper than %1").arg(PropertyList::maxDepth));
            return found->value;
        }
        const auto offset = number(m_tableOffset + index * m_offsetSize, m_offsetSize, m_size);
        if (!offset || *offset < kHeaderSize || *offset >= m_tableOffset)
            return fail(QStringLiteral("offset of object %1 out of range").arg(index));

        // The placeholder lets a reference back to this object be noticed while its children are
        // read.
        m_decoded.insert(index, Decoded{});
        // Filled in a local and stored at the end, because decoding children inserts into
        // m_decoded and can move its entries.
        Decoded result;
        result.nodes = 1;
        auto value = scalarOrContainer(*offset, depth, result);
        if (!value)
            return std::nullopt;
        result.value = *value;
        result.done = true;
        m_decoded.insert(index, result);
        return value;
    }

    std::optional<QVariant> scalarOrContainer(quint64 offset, int depth, Decoded &result)
    {
        const quint8 marker = m_data[offset];
        quint64 cursor = offset + 1;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return QVariant(marker == 0x09);
            return fail(QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QChar('0')));
        case 0x1:
            return integer(marker, cursor);
        case 0x2: {
            const int exponent = marker & 0x0F;
            if (exponent != 2 && exponent != 3)
                return fail(QStringLiteral("bad real size"));
            const auto value = real(quint64(1) << exponent, cursor);
            if (!value)
                return fail(QStringLiteral("truncated real"));
            return QVariant(*value);
        }
        case 0x3: {
            if (marker != 0x33)
                return fail(QStringLiteral("bad date marker"));
            const auto seconds = real(8, cursor);
            if (!seconds)
                return fail(QStringLiteral("truncated date"));
            const auto date = PropertyList::dateFromReferenceSeconds(*seconds);
            if (!date)
                return fail(QStringLiteral("date out of range"));
            return QVariant(*date);
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            // length() moves cursor behind the length bytes, so it has to run before fits() and
            // before the pointer to the content is formed.
            const auto count = length(marker, cursor);
            // Marker 0x6 counts 16-bit units: 0x62 has 2 units in 4 bytes.
            const quint64 width = (marker >> 4) == 0x6 ? 2 : 1;
            if (!count || !fits(cursor, *count, width, true))
                return std::nullopt;
            const auto *bytes = reinterpret_cast<const char *>(m_data + cursor);
            if ((marker >> 4) == 0x4)
                return QVariant(QByteArray(bytes, qsizetype(*count)));
            if ((marker >> 4) == 0x5)
                return QVariant(QString::fromLatin1(bytes, qsizetype(*count)));
            // Units are stored with the high byte first: 0x20 0xAC gives U+20AC. Surrogates are
            // copied as single units, without a check that they form pairs.
            QString text(qsizetype(*count), Qt::Uninitialized);
            for (quint64 i = 0; i < *count; ++i)
                text[qsizetype(i)] = QChar(
                        char16_t((m_data[cursor + 2 * i] << 8) | m_data[cursor + 2 * i + 1]));
            return QVariant(text);
        }
        case 0x8: {
            // UIDs store their width less one: 0x80 has 1 byte, 0x83 has 4. More than 8 bytes are
            // refused by number().
            const auto value = number(cursor, (marker & 0x0F) + 1, m_tableOffset);
            if (!value)
                return fail(QStringLiteral("truncated UID"));
            return QVariant::fromValue(PropertyListUID{ *value });
        }
        case 0xA:
        case 0xD:
            return container(marker, cursor, depth, result);
        default:
            return fail(QStringLiteral("unsupported marker 0x%1").arg(marker, 2, 16, QChar('0')));
        }
    }

    std::optional<QVariant> container(quint8 marker, quint64 cursor, int depth, Decoded &result)
    {
        // An empty container still takes one level, so at maxDepth none fits. This agrees with the
        // test of cached heights in object().
        if (depth >= PropertyList::maxDepth)
            return fail(QStringLiteral("nesting deeper than %1").arg(PropertyList::maxDepth));
        // A container is one level high even when empty.
        result.height = 1;
        const bool isDictionary = (marker >> 4) == 0xD;
        const auto count = length(marker, cursor);
        // A dictionary has two references for each entry. They are not charged to the byte budget,
        // since their bytes are not copied; m_refsFollowed limits them instead.
        if (!count || !fits(cursor, isDictionary ? 2 * *count : *count, m_refSize, false))
            return std::nullopt;
        // A tree of at most maxNodes values follows fewer references than
        // that, whatever it shares; counting them bounds the work done on
        // tables that share objects to unfold into a huge tree.
        if (m_refsFollowed + (isDictionary ? 2 * *count : *count) > quint64(PropertyList::maxNodes))
            return fail(QStringLiteral("too many values"));

        // Decodes the object behind one reference and adds its size to this container. The nodes
        // of a shared object are added again at each use although it was decoded once.
        const auto child = [&](quint64 position) -> std::optional<QVariant> {
            ++m_refsFollowed;
            const auto ref = number(position, m_refSize, m_tableOffset);
            if (!ref || *ref >= m_objectCount)
                return fail(QStringLiteral("object reference out of range"));
            auto value = object(*ref, depth + 1);
            if (!value)
                return std::nullopt;
            // object() has just finished this index, so the entry exists; the reference to it is
            // used up before anything else is inserted.
            const auto &decoded = m_decoded[*ref];
            result.nodes += decoded.nodes;
            result.height = std::max(result.height, decoded.height + 1);
            if (result.nodes > PropertyList::maxNodes)
                return fail(QStringLiteral("too many values"));
            return value;
        };

        if (!isDictionary) {
            QVariantList list;
            // count has passed fits() and the maxNodes test by now, which bounds what is reserved
            // here.
            list.reserve(qsizetype(*count));
            for (quint64 i = 0; i < *count; ++i) {
                auto value = child(cursor + i * m_refSize);
                if (!value)
                    return std::nullopt;
                list.append(*value);
            }
            return QVariant(list);
        }
        QVariantMap map;
        // The key references come first, then the value references. With 3 entries and 1-byte
        // references, the value for the key at cursor + 1 is at cursor + 4. Of two equal keys the
        // later value stays.
        for (quint64 i = 0; i < *count; ++i) {
            const auto key = child(cursor + i * m_refSize);
            if (!key)
                return std::nullopt;
            if (key->typeId() != QMetaType::QString)
                return fail(QStringLiteral("dictionary key is not a string"));
            auto value = child(cursor + (*count + i) * m_refSize);
            if (!value)
                return std::nullopt;
            map.insert(key->toString(), *value);
        }
        return QVariant(map);
    }

    const uchar *m_data;
    quint64 m_size;
    quint64 m_byteBudget;
    quint64 m_offsetSize{ 0 };
    quint64 m_refSize{ 0 };
    quint64 m_objectCount{ 0 };
    quint64 m_topObject{ 0 };
    quint64 m_tableOffset{ 0 };
    quint64 m_refsFollowed{ 0 };
    QHash<quint64, Decoded> m_decoded;
    QString m_error;
};

// Reads the XML form. Only well-formed documents with a <plist> root are
// taken; a document type that declares entities is refused outright, so no
// entity is ever expanded and nothing outside the data is ever loaded.
class XmlReader
{
public:
    explicit XmlReader(const QByteArray &data)
        : m_xml(data)
    {}

    std::optional<QVariant> read()
    {
        if (!nextElement() || m_xml.tokenType() != QXmlStreamReader::StartElement)
            return fail(QStringLiteral("no root element"));
        if (m_xml.name() != QLatin1String("plist"))
            return fail(QStringLiteral("root element is not <plist>"));
        if (!nextElement() || m_xml.tokenType() != QXmlStreamReader::StartElement)
            return fail(QStringLiteral("empty <plist>"));
        auto result = value(0);
        if (!result)
            return std::nullopt;
        // value() has consumed its own end tag, so the next one has to close the root element.
        if (!nextElement() || m_xml.tokenType() != QXmlStreamReader::EndElement)
            return fail(QStringLiteral("more than one value in <plist>"));
        // Reading on to the end is what brings out errors behind the root element.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (!checkToken())
                return std::nullopt;
        }
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        return result;
    }

    QString error() const { return m_error; }

private:
    std::nullopt_t fail(const QString &text)
    {
        if (m_error.isEmpty()) {
            // A syntax error reported by the stream comes before the given text, which is then
            // just its consequence. For stray text in an array, checkToken() records "unexpected
            // text", and the "unterminated" message that array() passes afterwards is dropped.
            m_error = m_xml.hasError() ? m_xml.errorString() : text;
            m_error += QStringLiteral(" (line %1)").arg(m_xml.lineNumber());
        }
        return std::nullopt;
    }

    bool refuse(const QString &text)
    {
        fail(text);
        return false;
    }

    // Judges the tokens between elements; the content of a scalar is read by text() instead. A
    // document type without entity declarations passes.
    bool checkToken()
    {
        switch (m_xml.tokenType()) {
        case QXmlStreamReader::DTD:
            if (!m_xml.entityDeclarations().isEmpty())
                return refuse(QStringLiteral("entity declarations are not allowed"));
            return true;
        case QXmlStreamReader::EntityReference:
            return refuse(QStringLiteral("unknown entity"));
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                return refuse(QStringLiteral("unexpected text"));
            return true;
        case QXmlStreamReader::Invalid:
            return refuse(m_xml.errorString());
        default:
            return true;
        }
    }

    // Moves to the next start or end element, skipping whitespace, comments
    // and processing instructions.
    bool nextElement()
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (!checkToken())
                return false;
            if (m_xml.isStartElement() || m_xml.isEndElement())
                return true;
        }
        // false stands for the end of the document as well as for a refused token; in the second
        // case the error text is already set.
        return false;
    }

    std::optional<QString> text()
    {
        // Leaves the stream on the end tag of the element, which array() and dictionary() count
        // on. A child element is an error.
        const QString result = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        // Text decoded under an encoding the stream reader does not know can
        // hold what no XML document can.
        if (!PropertyList::isXmlText(result))
            return fail(QStringLiteral("characters XML cannot hold"));
        return result;
    }

    std::optional<QVariant> integer(const QString &text)
    {
        const QString trimmed = text.trimmed();
        bool ok = false;
        // Hexadecimal and decimal numbers both give qint64 when the value fits and quint64 above
        // that, the types asUID() tests for. "0xFF" gives 255.
        const bool hex = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        if (hex) {
            const quint64 value = trimmed.mid(2).toULongLong(&ok, 16);
            if (ok)
                return value > quint64(std::numeric_limits<qint64>::max())
                               ? QVariant(value)
                               : QVariant(qint64(value));
            return fail(QStringLiteral("bad integer"));
        }
        const qint64 value = trimmed.toLongLong(&ok, 10);
        if (ok)
            return QVariant(value);
        // Numbers above the qint64 range, such as 18446744073709551615, get a second try as
        // unsigned. A minus sign at this point means a number below that range, or no number.
        const quint64 unsignedValue = trimmed.toULongLong(&ok, 10);
        if (ok && !trimmed.startsWith(QLatin1Char('-')))
            return QVariant(unsignedValue);
        return fail(QStringLiteral("bad integer"));
    }

    std::optional<QVariant> real(const QString &text)
    {
        const QString trimmed = text.trimmed().toLower();
        if (trimmed == QLatin1String("nan"))
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (trimmed == QLatin1String("inf") || trimmed == QLatin1String("+inf")
            || trimmed == QLatin1String("infinity") || trimmed == QLatin1String("+infinity"))
            return QVariant(std::numeric_limits<double>::infinity());
        if (trimmed == QLatin1String("-inf") || trimmed == QLatin1String("-infinity"))
            return QVariant(-std::numeric_limits<double>::infinity());
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("bad real"));
        return QVariant(value);
    }

    std::optional<QVariant> scalar(QStringView name)
    {
        // value() has checked the name against its list of scalars, so what is left after the
        // tests below is data.
        const auto content = text();
        if (!content)
            return std::nullopt;
        if (name == QLatin1String("string"))
            return QVariant(*content);
        if (name == QLatin1String("integer"))
            return integer(*content);
        if (name == QLatin1String("real"))
            return real(*content);
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            if (!content->trimmed().isEmpty())
                return fail(QStringLiteral("text in a Boolean"));
            return QVariant(name == QLatin1String("true"));
        }
        if (name == QLatin1String("date")) {
            const QDateTime date = QDateTime::fromString(content->trimmed(), Qt::ISODate);
            if (!date.isValid())
                return fail(QStringLiteral("bad date"));
            return QVariant(date.toUTC());
        }
        QByteArray base64 = content->toLatin1();
        // Data may be broken into indented lines; the strict decoding would fail on the white
        // space.
        base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        auto decoded
                = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(QStringLiteral("bad base64 data"));
        return QVariant(*decoded);
    }

    // Reads the value whose start element is the current token, up to and
    // including its end element.
    std::optional<QVariant> value(int depth)
    {
        // A copy, because the view that name() returns does not outlast the next token.
        const QString name = m_xml.name().toString();
        if (name == QLatin1String("array") || name == QLatin1String("dict")) {
            if (depth >= PropertyList::maxDepth)
                return fail(QStringLiteral("nesting deeper than %1").arg(PropertyList::maxDepth));
            return name == QLatin1String("array") ? array(depth) : dictionary(depth);
        }
        static const QStringList scalars{ "string", "integer", "real", "true",
                                          "false",  "date",    "data" };
        if (!scalars.contains(name))
            return fail(QStringLiteral("unknown element <%1>").arg(name));
        return scalar(name);
    }

    std::optional<QVariant> array(int depth)
    {
        QVariantList list;
        while (nextElement()) {
            // value() consumes each element up to its end tag, so an end tag seen here belongs to
            // the array itself.
            if (m_xml.isEndElement())
                return QVariant(list);
            auto element = value(depth + 1);
            if (!element)
                return std::nullopt;
            list.append(*element);
        }
        return fail(QStringLiteral("unterminated <array>"));
    }

    std::optional<QVariant> dictionary(int depth)
    {
        QVariantMap map;
        while (nextElement()) {
            if (m_xml.isEndElement())
                return asUID(map);
            if (m_xml.name() != QLatin1String("key"))
                return fail(QStringLiteral("<dict> entry without <key>"));
            const auto key = text();
            if (!key)
                return std::nullopt;
            if (!nextElement() || !m_xml.isStartElement())
                return fail(QStringLiteral("<key> without a value"));
            auto element = value(depth + 1);
            if (!element)
                return std::nullopt;
            map.insert(*key, *element);
        }
        return fail(QStringLiteral("unterminated <dict>"));
    }

    // The XML form writes a UID as a dictionary with the single entry CF$UID. With the integer 7
    // it becomes the UID 7; a negative number, a value of another type or a second entry leaves it
    // a dictionary.
    static QVariant asUID(const QVariantMap &map)
    {
        if (map.size() != 1)
            return map;
        const QVariant uid = map.value(QStringLiteral("CF$UID"));
        if (uid.typeId() == QMetaType::LongLong && uid.toLongLong() >= 0)
            return QVariant::fromValue(PropertyListUID{ quint64(uid.toLongLong()) });
        if (uid.typeId() == QMetaType::ULongLong)
            return QVariant::fromValue(PropertyListUID{ uid.toULongLong() });
        return map;
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

const QDateTime &PropertyList::referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

std::optional<QDateTime> PropertyList::dateFromReferenceSeconds(double seconds)
{
    // The limit keeps the milliseconds near 10^18 at most, within qint64. NaN and the infinities,
    // whose conversion to an integer is undefined, are refused here too.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxDateSeconds)
        return std::nullopt;
    // seconds * 1000 would round once in the product and again to the whole
    // millisecond: a value just below a half millisecond can become the half
    // and round up. The whole seconds and the fraction are exact apart, and
    // the product's rounding error (exact through fma) settles a tie.
    const double whole = std::floor(seconds);
    // floor() leaves a fraction that is not negative for times before the reference date too:
    // -0.25 is -1 + 0.75, which gives -1000 + 750 = -250 ms.
    const double fraction = seconds - whole;
    const double product = fraction * 1000.0;
    const double error = std::fma(fraction, 1000.0, -product);
    const double floored = std::floor(product);
    const double rest = product - floored;
    // An exact half goes to the later millisecond: 0.0625 s is 62.5 ms and becomes 63, and -0.0625
    // s becomes -62. With a negative error the true product lies just below the half, so it goes
    // down.
    const bool up = rest > 0.5 || (rest == 0.5 && error >= 0);
    const qint64 msecs = qint64(whole) * 1000 + qint64(floored) + (up ? 1 : 0);
    return referenceDate().addMSecs(msecs);
}

// XML 1.0 cannot carry most control characters, U+FFFE, U+FFFF or unpaired
// surrogates, not even escaped; a document holding them would not read back.
bool PropertyList::isXmlText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            // The pair is judged as one and skipped together, so a low surrogate met at the top of
            // the loop has no partner.
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

bool PropertyList::isBinary(const QByteArray &data)
{
    // Compares "bplist" without the two digits after it. Data with other digits thus reaches the
    // binary reader, which wants all eight bytes and refuses it with its own error instead of an
    // XML one.
    return data.startsWith(QByteArrayView(kBinaryMagic, 6));
}

Result<QVariant> PropertyList::read(const QByteArray &data)
{
    // Data without the magic, empty data included, goes to the XML reader and fails there when it
    // is not XML.
    return isBinary(data) ? readBinary(data) : readXml(data);
}

Result<QVariant> PropertyList::readBinary(const QByteArray &data)
{
    BinaryReader reader(data);
    auto result = reader.read();
    if (!result)
        return fail(reader.error());
    return std::move(*result);
}

Result<QVariant> PropertyList::readXml(const QByteArray &data)
{
    XmlReader reader(data);
    auto result = reader.read();
    if (!result)
        return fail(reader.error());
    return std::move(*result);
}

} // namespace platform
