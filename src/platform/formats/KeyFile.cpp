/*
 * Reads INI-like text into a hash of groups and answers lookups from it. Parsing stores each value
 * still escaped; value() resolves the escapes on the way out, while list() needs the raw text to
 * tell a separator from an escaped semicolon. localizedValue() tries a series of bracketed key
 * names through value() and falls back to the bare key. Once parse() has returned, the lookups
 * change nothing and can be made in any order.
 */
#include "formats/KeyFile.h"

namespace platform {

namespace {

/// Resolves the escapes of a value; "\;" is a plain ";".
QString unescape(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash at the very end has no partner and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case 's':
            out.append(QLatin1Char(' '));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        case '\\':
            out.append(QLatin1Char('\\'));
            break;
        case ';':
            out.append(next);
            break;
        default:
            // An unknown escape is kept as it was written.
            out.append(c);
            out.append(next);
            break;
        }
    }
    return out;
}

} // namespace

KeyFile KeyFile::parse(const QByteArray &data)
{
    KeyFile file;
    // Points into m_groups, which grows only where this pointer is set anew, so it does not
    // dangle. Null means that lines are skipped until the next good header.
    QHash<QString, QString> *group = nullptr;
    const QString text = QString::fromUtf8(data);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A broken header also ends the group before it; otherwise the keys that follow would
            // be stored under that group.
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3) {
                group = nullptr;
                continue;
            }
            // A group named twice goes on where it left off.
            group = &file.m_groups[line.mid(1, line.size() - 2).toString()];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!group || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toString();
        if (key.isEmpty())
            continue;
        // Only the first "=" splits the line: "a=b=c" stores "b=c" under "a".
        group->insert(key, line.mid(equals + 1).trimmed().toString());
    }
    return file;
}

bool KeyFile::hasGroup(const QString &group) const
{
    return m_groups.contains(group);
}

std::optional<QString> KeyFile::rawValue(const QString &group, const QString &key) const
{
    const auto found = m_groups.constFind(group);
    if (found == m_groups.constEnd())
        return std::nullopt;
    const auto value = found->constFind(key);
    if (value == found->constEnd())
        return std::nullopt;
    return *value;
}

std::optional<QString> KeyFile::value(const QString &group, const QString &key) const
{
    const auto raw = rawValue(group, key);
    if (!raw)
        return std::nullopt;
    return unescape(*raw);
}

std::optional<QString> KeyFile::localizedValue(const QString &group, const QString &key,
                                               const QString &locale) const
{
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding never takes part.
    QString rest = locale;
    // For "sr_RS.UTF-8@latin" the modifier "latin" is cut first, then the encoding, then "sr" and
    // "RS" are split; tried are sr_RS@latin, sr_RS, sr@latin, sr and the bare key.
    QString modifier;
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0)
        rest.truncate(dot);
    QString lang = rest;
    QString country;
    if (const qsizetype underscore = rest.indexOf(QLatin1Char('_')); underscore >= 0) {
        lang = rest.left(underscore);
        country = rest.mid(underscore + 1);
    }

    QStringList tried;
    if (!lang.isEmpty()) {
        if (!country.isEmpty() && !modifier.isEmpty())
            tried << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
        if (!country.isEmpty())
            tried << lang + QLatin1Char('_') + country;
        if (!modifier.isEmpty())
            tried << lang + QLatin1Char('@') + modifier;
        tried << lang;
    }
    // A key that is present with an empty value counts as found and stops the search.
    for (const QString &suffix : std::as_const(tried)) {
        if (auto found = value(group, key + QLatin1Char('[') + suffix + QLatin1Char(']')))
            return found;
    }
    return value(group, key);
}

QStringList KeyFile::list(const QString &group, const QString &key) const
{
    const auto raw = rawValue(group, key);
    if (!raw)
        return {};
    // Split first, stepping over every escape as a pair, so that "\\;" is a
    // backslash that ends an element and "\;" a semicolon inside one.
    QStringList elements;
    qsizetype start = 0;
    // Takes the element from start to end and moves start past the separator. "a;;b;" gives "a"
    // and "b": the gap and the tail after the last ";" are empty.
    const auto take = [&](qsizetype end) {
        const QString element = unescape(QStringView(*raw).mid(start, end - start));
        if (!element.isEmpty())
            elements << element;
        start = end + 1;
    };
    // "a\;b;c" splits into "a;b" and "c".
    for (qsizetype i = 0; i < raw->size(); ++i) {
        if (raw->at(i) == QLatin1Char('\\'))
            ++i;
        else if (raw->at(i) == QLatin1Char(';'))
            take(i);
    }
    take(raw->size());
    return elements;
}

} // namespace platform
