/*
 * Turns the text of a mount table, one mount per line in the layout of Linux's mountinfo, into
 * entries in line order. Each line is cut at its spaces first and its fields are decoded
 * afterwards, so an escaped space cannot shift the fields. A line that does not fit is left out
 * whole and without an error, while the others are still read.
 */
#include "files/MountTable.h"

#include <QFile>

#include <optional>
#include <utility>

namespace platform {

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Splits "8:1" into 8 and 1; a missing colon, or an empty or non-numeric half, gives nothing.
std::optional<std::pair<unsigned, unsigned>> deviceNumbers(const QByteArray &field)
{
    const auto colon = field.indexOf(':');
    if (colon <= 0)
        return std::nullopt;
    bool majorOK = false;
    bool minorOK = false;
    const unsigned major = field.left(colon).toUInt(&majorOK);
    const unsigned minor = field.mid(colon + 1).toUInt(&minorOK);
    if (!majorOK || !minorOK)
        return std::nullopt;
    return std::pair{ major, minor };
}

QStringList options(const QByteArray &field)
{
    QStringList list;
    // Cut before decoding, so that an escaped comma stays inside its option.
    for (const QByteArray &option : field.split(','))
        list.append(MountTable::unescape(option));
    return list;
}

} // namespace

QString MountTable::unescape(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1])
            && isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space; "\777" would be 511, more than a byte
            // holds, and stays as written.
            const int value
                    = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value <= 0xff) {
                bytes.append(char(value));
                i += 3;
                continue;
            }
        }
        bytes.append(field[i]);
    }
    // Decoded only once all bytes are gathered, since one character may span several escapes.
    return QFile::decodeName(bytes);
}

QList<MountEntry> MountTable::parse(const QByteArray &text)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // ID, parent, device, root, mount point, options, optional fields,
        // "-", type, source, super options.
        const auto separator = fields.indexOf(QByteArrayLiteral("-"), 6);
        // Exactly three fields must follow the separator, which also keeps every index used below
        // in range.
        if (separator < 0 || fields.size() != separator + 4)
            continue;
        bool idOK = false;
        bool parentOK = false;
        MountEntry entry;
        entry.mountID = fields[0].toInt(&idOK);
        entry.parentID = fields[1].toInt(&parentOK);
        const auto device = deviceNumbers(fields[2]);
        if (!idOK || !parentOK || !device)
            continue;
        entry.major = device->first;
        entry.minor = device->second;
        entry.root = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        if (!entry.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        entry.mountOptions = options(fields[5]);
        entry.fileSystemType = unescape(fields[separator + 1]);
        entry.source = unescape(fields[separator + 2]);
        entry.superOptions = options(fields[separator + 3]);
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace platform
