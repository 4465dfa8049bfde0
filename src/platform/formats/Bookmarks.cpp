#include "formats/Bookmarks.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char magic[4] = { 'b', 'o', 'o', 'k' };
constexpr quint32 minimumHeaderSize = 48;
constexpr quint32 formatVersion = 0x10040000;
constexpr quint32 tocType = 0xfffffffe;
constexpr quint32 tocHeaderSize = 20;
constexpr quint32 tocEntrySize = 12;
// Bookmarks written by anyone are a few kilobytes; the bounds below keep a
// hostile one from making a reader walk far.
constexpr int maximumTables = 64;
constexpr int maximumComponents = 4096;
// The longest name and path that the file system takes (NAME_MAX and
// PATH_MAX), in bytes.
constexpr quint32 maximumNameBytes = 255;
constexpr qint64 maximumPathBytes = 4096;

// Record types.
constexpr quint32 stringType = 0x0101;
constexpr quint32 dataType = 0x0201;
constexpr quint32 int32Type = 0x0303;
constexpr quint32 int64Type = 0x0304;
constexpr quint32 dateType = 0x0400;
constexpr quint32 falseType = 0x0500;
constexpr quint32 trueType = 0x0501;
constexpr quint32 arrayType = 0x0601;
constexpr quint32 urlType = 0x0901;

// Keys of the first table.
constexpr quint32 pathKey = 0x1004;
constexpr quint32 fileIDsKey = 0x1005;
constexpr quint32 resourcePropertiesKey = 0x1010;
constexpr quint32 creationDateKey = 0x1040;
constexpr quint32 volumePathKey = 0x2002;
constexpr quint32 volumeURLKey = 0x2005;
constexpr quint32 volumeNameKey = 0x2010;
constexpr quint32 volumeSizeKey = 0x2012;
constexpr quint32 volumeIsRootKey = 0x2030;
constexpr quint32 containingFolderIndexKey = 0xc001;
constexpr quint32 userNameKey = 0xc011;
constexpr quint32 userIDKey = 0xc012;
constexpr quint32 creationOptionsKey = 0xd010;

// Resource property bits of the target.
constexpr quint64 isRegularFileBit = 0x1;
constexpr quint64 isDirectoryBit = 0x2;
constexpr quint64 isSymbolicLinkBit = 0x4;
constexpr quint64 isVolumeBit = 0x8;

// Dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

class Writer
{
public:
    Writer() { m_area.resize(4, '\0'); }

    quint32 add(quint32 type, const QByteArray &payload)
    {
        const auto offset = quint32(m_area.size());
        appendWord(quint32(payload.size()));
        appendWord(type);
        m_area.append(payload);
        while (m_area.size() % 4 != 0)
            m_area.append('\0');
        return offset;
    }
    quint32 addString(const QString &text) { return add(stringType, text.toUtf8()); }
    quint32 addInt64(qint64 value)
    {
        QByteArray bytes(8, '\0');
        qToLittleEndian(value, bytes.data());
        return add(int64Type, bytes);
    }
    quint32 addInt32(qint32 value)
    {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return add(int32Type, bytes);
    }
    quint32 addDate(const QDateTime &date)
    {
        const double seconds = double(referenceDate().msecsTo(date)) / 1000.0;
        quint64 bits;
        std::memcpy(&bits, &seconds, sizeof bits);
        QByteArray bytes(8, '\0');
        qToBigEndian(bits, bytes.data());
        return add(dateType, bytes);
    }
    quint32 addArray(const QList<quint32> &offsets)
    {
        QByteArray bytes(offsets.size() * 4, '\0');
        for (int i = 0; i < offsets.size(); ++i)
            qToLittleEndian(offsets[i], bytes.data() + 4 * i);
        return add(arrayType, bytes);
    }

    /// The whole bookmark: the header, the records and one table holding the
    /// entries in key order, as readers that search it by bisection expect.
    QByteArray finish(const QMap<quint32, quint32> &entries)
    {
        const auto tocOffset = quint32(m_area.size());
        appendWord(quint32(tocHeaderSize - 8 + tocEntrySize * entries.size()));
        appendWord(tocType);
        appendWord(1); // the table's identifier
        appendWord(0); // no next table
        appendWord(quint32(entries.size()));
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            appendWord(it.key());
            appendWord(it.value());
            appendWord(0);
        }
        qToLittleEndian(tocOffset, m_area.data());

        QByteArray header(minimumHeaderSize, '\0');
        std::memcpy(header.data(), magic, 4);
        qToLittleEndian(quint32(minimumHeaderSize + m_area.size()), header.data() + 4);
        qToLittleEndian(formatVersion, header.data() + 8);
        qToLittleEndian(minimumHeaderSize, header.data() + 12);
        return header + m_area;
    }

private:
    void appendWord(quint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_area.append(bytes, 4);
    }

    QByteArray m_area;
};

struct Record
{
    quint32 type;
    qint64 payload; // absolute position
    quint32 length;
};

/// Checked access to a bookmark: every read is bounds-checked against the
/// size that the header declares, which must fit in the buffer.
class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(data)
    {
        if (data.size() < qsizetype(minimumHeaderSize) + 4) {
            m_error = QStringLiteral("The bookmark data is too short.");
            return;
        }
        if (std::memcmp(data.constData(), magic, 4) != 0) {
            m_error = QStringLiteral("The data is not a bookmark.");
            return;
        }
        const quint32 total = word(4);
        const quint32 headerSize = word(12);
        if (total > quint64(data.size())) {
            m_error = QStringLiteral("The bookmark data is truncated.");
            return;
        }
        if (headerSize < minimumHeaderSize || quint64(headerSize) + 4 > total) {
            m_error = QStringLiteral("The bookmark header is damaged.");
            return;
        }
        m_limit = total;
        m_base = headerSize;
        m_valid = true;
    }

    bool isValid() const { return m_valid; }
    const QString &error() const { return m_error; }

    /// The record under a key of the first table, or of a table chained to
    /// it; the first table that has the key wins.
    std::optional<Record> lookup(quint32 key)
    {
        auto tableOffset = relativeWord(0);
        QSet<quint32> visited;
        while (tableOffset && *tableOffset != 0 && visited.size() < maximumTables) {
            if (visited.contains(*tableOffset))
                return std::nullopt; // a cycle in the table chain
            visited.insert(*tableOffset);
            const auto table = record(*tableOffset);
            if (!table || table->type != tocType || table->length < tocHeaderSize - 8)
                return std::nullopt;
            const quint32 count = payloadWord(*table, 8);
            if (quint64(count) * tocEntrySize > table->length - (tocHeaderSize - 8))
                return std::nullopt;
            for (quint32 i = 0; i < count; ++i) {
                const qint64 entry
                        = table->payload + (tocHeaderSize - 8) + qint64(i) * tocEntrySize;
                if (word(entry) == key)
                    return record(word(entry + 4));
            }
            tableOffset = payloadWord(*table, 4);
        }
        return std::nullopt;
    }

    std::optional<Record> record(quint32 offset) const
    {
        const qint64 start = qint64(m_base) + offset;
        if (start + 8 > m_limit)
            return std::nullopt;
        const quint32 length = word(start);
        if (length > m_limit - (start + 8))
            return std::nullopt;
        return Record{ word(start + 4), start + 8, length };
    }

    std::optional<QString> string(const Record &record) const
    {
        if (record.type != stringType && record.type != urlType)
            return std::nullopt;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder(QByteArrayView(m_data.constData() + record.payload, record.length));
        if (decoder.hasError() || text.contains(QChar(0)))
            return std::nullopt;
        return text;
    }

    std::optional<qint64> number(const Record &record) const
    {
        if (record.type == int64Type && record.length >= 8)
            return qFromLittleEndian<qint64>(m_data.constData() + record.payload);
        if (record.type == int32Type && record.length >= 4)
            return qFromLittleEndian<qint32>(m_data.constData() + record.payload);
        return std::nullopt;
    }

    /// The records an array refers to. Elements are taken one level deep and
    /// never followed further, so a reference back to the array itself is
    /// just an element of the wrong type.
    std::optional<QList<Record>> array(const Record &record) const
    {
        if (record.type != arrayType || record.length % 4 != 0
            || record.length / 4 > quint32(maximumComponents))
            return std::nullopt;
        QList<Record> elements;
        for (quint32 i = 0; i < record.length / 4; ++i) {
            const auto element = this->record(payloadWord(record, i * 4));
            if (!element)
                return std::nullopt;
            elements.append(*element);
        }
        return elements;
    }

private:
    quint32 word(qint64 position) const
    {
        if (position < 0 || position + 4 > m_data.size())
            return 0;
        return qFromLittleEndian<quint32>(m_data.constData() + position);
    }
    std::optional<quint32> relativeWord(quint32 offset) const
    {
        const qint64 position = qint64(m_base) + offset;
        if (position + 4 > m_limit)
            return std::nullopt;
        return word(position);
    }
    // Callers keep the offset inside the record's payload.
    quint32 payloadWord(const Record &record, quint32 offset) const
    {
        return word(record.payload + offset);
    }

    const QByteArray &m_data;
    qint64 m_limit{ 0 };
    quint32 m_base{ 0 };
    bool m_valid{ false };
    QString m_error;
};

QString tooLong()
{
    return QStringLiteral("The bookmark’s path is longer than %1 bytes.").arg(maximumPathBytes);
}

bool isPlainComponent(const QString &component)
{
    return !component.isEmpty() && component != QLatin1String(".")
           && component != QLatin1String("..") && !component.contains(QLatin1Char('/'));
}

QString joinPath(const QStringList &components)
{
    return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

std::optional<quint64> fileID(const QString &path, bool followLink)
{
    struct stat status
    {};
    const QByteArray native = QFile::encodeName(path);
    const int rc = followLink ? ::stat(native.constData(), &status)
                              : ::lstat(native.constData(), &status);
    if (rc != 0)
        return std::nullopt;
    return quint64(status.st_ino);
}

QString userName(uid_t uid)
{
    if (const passwd *entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

} // namespace

Result<QByteArray> Bookmarks::create(const QUrl &url)
{
    if (!url.isLocalFile())
        return fail(QStringLiteral("Only local files can be bookmarked."));
    // The path is kept as given, not with links resolved, so that the item
    // comes back under the name it was bookmarked by.
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (!path.startsWith(QLatin1Char('/')))
        return fail(QStringLiteral("The path is not absolute."));
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return fail(QStringLiteral("The file “%1” doesn’t exist.").arg(path));

    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    Writer writer;
    QList<quint32> componentOffsets;
    QList<quint32> idOffsets;
    QString prefix;
    for (int i = 0; i < components.size(); ++i) {
        prefix += QLatin1Char('/') + components[i];
        componentOffsets.append(writer.addString(components[i]));
        if (const auto id = fileID(prefix, i + 1 < components.size()))
            idOffsets.append(writer.addInt64(qint64(*id)));
    }

    QMap<quint32, quint32> entries;
    entries[pathKey] = writer.addArray(componentOffsets);
    if (idOffsets.size() == components.size())
        entries[fileIDsKey] = writer.addArray(idOffsets);

    const QStorageInfo volume(info.isSymLink() ? info.absolutePath() : path);
    QString volumePath = volume.isValid() ? volume.rootPath() : QStringLiteral("/");

    quint64 properties = 0;
    if (info.isSymLink())
        properties |= isSymbolicLinkBit;
    else if (info.isDir())
        properties |= isDirectoryBit;
    else
        properties |= isRegularFileBit;
    if (!info.isSymLink() && path == volumePath)
        properties |= isVolumeBit;
    QByteArray propertyBytes(24, '\0');
    qToLittleEndian(properties, propertyBytes.data());
    qToLittleEndian(isRegularFileBit | isDirectoryBit | isSymbolicLinkBit | isVolumeBit,
                    propertyBytes.data() + 8);
    entries[resourcePropertiesKey] = writer.add(dataType, propertyBytes);

    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.lastModified();
    if (created.isValid())
        entries[creationDateKey] = writer.addDate(created.toUTC());

    entries[volumePathKey] = writer.addString(volumePath);
    if (!volumePath.endsWith(QLatin1Char('/')))
        volumePath += QLatin1Char('/');
    entries[volumeURLKey] = writer.add(urlType, QUrl::fromLocalFile(volumePath).toEncoded());
    if (volume.isValid()) {
        entries[volumeNameKey] = writer.addString(volume.displayName());
        entries[volumeSizeKey] = writer.addInt64(volume.bytesTotal());
    }
    entries[volumeIsRootKey] = writer.add(volume.isRoot() ? trueType : falseType, {});
    if (components.size() >= 2)
        entries[containingFolderIndexKey] = writer.addInt32(qint32(components.size() - 2));
    const uid_t uid = ::getuid();
    entries[userNameKey] = writer.addString(userName(uid));
    entries[userIDKey] = writer.addInt32(qint32(uid));
    entries[creationOptionsKey] = writer.addInt32(0);
    return writer.finish(entries);
}

Result<QString> Bookmarks::storedPath(const QByteArray &data)
{
    Reader reader(data);
    if (!reader.isValid())
        return fail(reader.error());
    const auto pathRecord = reader.lookup(pathKey);
    if (!pathRecord)
        return fail(QStringLiteral("The bookmark holds no path."));
    const auto elements = reader.array(*pathRecord);
    if (!elements)
        return fail(QStringLiteral("The bookmark’s path is damaged."));
    QStringList components;
    qint64 pathBytes = 0;
    for (const Record &element : *elements) {
        // Sizes are checked on the records before anything is decoded or
        // joined: entries may all share one record, and a path built from
        // them could be far larger than the bookmark.
        if (element.length > maximumNameBytes)
            return fail(QStringLiteral("The bookmark’s path has a name longer than %1 bytes.")
                                .arg(maximumNameBytes));
        pathBytes += 1 + element.length;
        if (pathBytes > maximumPathBytes)
            return fail(tooLong());
        const auto component = reader.string(element);
        // A separator or a dot component would make the joined path name
        // another item than the one the components describe.
        if (!component || !isPlainComponent(*component))
            return fail(QStringLiteral("The bookmark’s path is damaged."));
        components.append(*component);
    }
    QString path = joinPath(components);

    // The components normally run from the root of the file system; should
    // they start at the volume instead, the volume's path goes in front.
    if (const auto volumeRecord = reader.lookup(volumePathKey)) {
        if (volumeRecord->length > maximumPathBytes)
            return fail(tooLong());
        const auto volumePath = reader.string(*volumeRecord);
        // Only a path from the root counts: Qt would take ":" for an absolute
        // resource path.
        if (volumePath && volumePath->startsWith(QLatin1Char('/'))) {
            const QString volume = QDir::cleanPath(*volumePath);
            // Cleaning keeps a ".." that climbs above the root ("/.." stays
            // "/.."), which would name another item than the bookmark's.
            if (volume.split(QLatin1Char('/')).contains(QLatin1String("..")))
                return fail(QStringLiteral("The bookmark’s volume path is damaged."));
            if (volume != QLatin1String("/") && path != volume
                && !path.startsWith(volume + QLatin1Char('/')))
                path = volume + path;
        }
    }
    if (path.toUtf8().size() > maximumPathBytes)
        return fail(tooLong());
    return path;
}

Result<ResolvedBookmark> Bookmarks::resolve(const QByteArray &data, unsigned options)
{
    // Resolution only ever looks at the stored path, so it can neither mount
    // a volume nor need to ask anyone, whatever the options say.
    Q_UNUSED(options);
    const auto path = storedPath(data);
    if (!path)
        return path.failure();
    const QFileInfo info(*path);
    if (!info.exists() && !info.isSymLink())
        return fail(QStringLiteral("The file “%1” doesn’t exist.").arg(*path));

    ResolvedBookmark resolved;
    QString urlPath = *path;
    if (info.isDir() && !urlPath.endsWith(QLatin1Char('/')))
        urlPath += QLatin1Char('/');
    resolved.url = QUrl::fromLocalFile(urlPath);

    Reader reader(data);
    if (const auto idsRecord = reader.lookup(fileIDsKey)) {
        const auto ids = reader.array(*idsRecord);
        if (ids && !ids->isEmpty()) {
            const auto stored = reader.number(ids->last());
            const auto current = fileID(*path, false);
            resolved.isStale = stored && current && quint64(*stored) != *current;
        }
    }
    return resolved;
}

} // namespace platform
