/*
 * Tells virtual locations from disk folders by the URL's scheme alone, whatever path follows.
 */
#include "SmartFolders.h"

const QString SmartFolders::scheme = QStringLiteral("quaddle");

const QUrl &SmartFolders::recents()
{
    static const QUrl url(QStringLiteral("quaddle:///recents"));
    return url;
}

bool SmartFolders::isSmartFolder(const QUrl &url)
{
    return url.scheme() == scheme;
}
