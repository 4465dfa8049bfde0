/*
 * Locates the bookmarks file under a configuration folder and parses its bytes line by line,
 * dropping unusable lines without failing the whole list.
 */
#include "formats/GtkBookmarks.h"

namespace platform {

QString GtkBookmarks::filePath(const QString &configHome)
{
    return configHome + QStringLiteral("/gtk-3.0/bookmarks");
}

QList<GtkBookmarks::Entry> GtkBookmarks::parse(const QByteArray &data)
{
    QList<Entry> entries;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype space = line.indexOf(' ');
        const QUrl url = QUrl::fromEncoded(space < 0 ? line : line.first(space), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            continue;
        const QString label
                = space < 0 ? QString() : QString::fromUtf8(line.sliced(space + 1)).trimmed();
        entries.append({ url, label });
    }
    return entries;
}

} // namespace platform
