/*
 * Streams through the bookmark elements of an XBEL file and builds a table from cleaned local path
 * to time of last use in UTC, in which a caller can look up a file's date.
 */
#include "search/RecentlyUsedList.h"

#include "core/BaseDirectories.h"
#include "files/RegularFile.h"

#include <QDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <optional>

namespace platform {

namespace {

// An invalid date, such as one parsed from a missing attribute, leaves a as it is, so the result
// stays unset until a date parses.
std::optional<QDateTime> laterOf(const std::optional<QDateTime> &a, const QDateTime &b)
{
    if (!b.isValid())
        return a;
    if (!a || *a < b)
        return b;
    return a;
}

} // namespace

QString RecentlyUsedList::defaultPath()
{
    return BaseDirectories::dataHome() + QStringLiteral("/recently-used.xbel");
}

Result<QHash<QString, QDateTime>> RecentlyUsedList::read(const QString &path)
{
    auto contents = RegularFile::read(path, maximumSize);
    if (!contents)
        return contents.failure();
    QHash<QString, QDateTime> dates;
    if (!*contents)
        return dates;
    QXmlStreamReader xml(**contents);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"bookmark")
            continue;
        const auto attributes = xml.attributes();
        const QUrl url(attributes.value(QLatin1String("href")).toString());
        if (!url.isLocalFile())
            continue;
        std::optional<QDateTime> used;
        for (auto name : { QLatin1String("modified"), QLatin1String("visited") }) {
            used = laterOf(used, QDateTime::fromString(attributes.value(name).toString(),
                                                       Qt::ISODateWithMs));
        }
        if (!used)
            continue;
        const QString key = QDir::cleanPath(url.toLocalFile());
        // Two bookmarks can clean to one path, and the later date wins; a path not yet in the
        // table gives an invalid date, which sorts before a valid one.
        dates[key] = laterOf(dates.value(key), *used)->toUTC();
    }
    return dates;
}

} // namespace platform
