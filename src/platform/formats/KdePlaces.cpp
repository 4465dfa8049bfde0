#include "formats/KdePlaces.h"

#include <QXmlStreamReader>

namespace platform {

namespace {

const QString kdeOwner = QStringLiteral("http://www.kde.org");

/// Folders nested deeper than this are skipped, so that a hostile file
/// cannot run the reader's recursion out of stack.
constexpr int maxFolderDepth = 32;

bool isTrue(const QString &text)
{
    return text.trimmed() == QLatin1String("true");
}

/// Reads KDE's flags from one bookmark's <info>; other owners' metadata is
/// skipped.
void readInfo(QXmlStreamReader &xml, KdePlaces::Place &place)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("metadata")
            || xml.attributes().value(QLatin1String("owner")) != kdeOwner) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("IsHidden"))
                place.isHidden = isTrue(xml.readElementText());
            else if (xml.name() == QLatin1String("isSystemItem"))
                place.isSystemItem = isTrue(xml.readElementText());
            else
                xml.skipCurrentElement();
        }
    }
}

KdePlaces::Place readBookmark(QXmlStreamReader &xml)
{
    KdePlaces::Place place;
    place.url = QUrl(xml.attributes().value(QLatin1String("href")).toString(), QUrl::StrictMode);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("title"))
            place.title = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        else if (xml.name() == QLatin1String("info"))
            readInfo(xml, place);
        else
            xml.skipCurrentElement();
    }
    return place;
}

/// The bookmarks of <xbel> or of a <folder>, folders followed into.
void readContainer(QXmlStreamReader &xml, QList<KdePlaces::Place> &places, int depth)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("bookmark")) {
            KdePlaces::Place place = readBookmark(xml);
            if (place.url.isValid() && !place.url.scheme().isEmpty())
                places.append(std::move(place));
        } else if (xml.name() == QLatin1String("folder") && depth < maxFolderDepth) {
            readContainer(xml, places, depth + 1);
        } else {
            xml.skipCurrentElement();
        }
    }
}

} // namespace

QString KdePlaces::filePath(const QString &dataHome)
{
    return dataHome + QStringLiteral("/user-places.xbel");
}

Result<QList<KdePlaces::Place>> KdePlaces::parse(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("xbel"))
        return fail(xml.hasError() ? xml.errorString() : QStringLiteral("Not an XBEL document"));
    QList<Place> places;
    readContainer(xml, places, 0);
    // Whatever follows the root must still be well-formed.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return fail(xml.errorString());
    return places;
}

} // namespace platform
