#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QUrl>

/// Writes the sidebar bookmarks of the Linux file managers in their own
/// formats, for tests of the code that reads them.
namespace FileManagerBookmarks {

/// One line of GTK's bookmarks file: the percent-encoded URI of a local
/// path, then the label when there is one.
inline QByteArray gtkLine(const QString &path, const QString &label = {})
{
    QByteArray line = QUrl::fromLocalFile(path).toEncoded();
    if (!label.isEmpty())
        line += ' ' + label.toUtf8();
    return line + '\n';
}

struct KdePlace
{
    QString href;
    QString title;
    bool hidden{ false };
    bool systemItem{ false };
};

/// A places file as KDE writes it: the document's own metadata first, each
/// bookmark with freedesktop metadata (its icon) and KDE's (an ID, and the
/// flags when set), then a device, which KDE lists as a separator.
inline QByteArray kdePlaces(const QList<KdePlace> &places)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xbel>
<xbel xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info" xmlns:kdepriv="http://www.kde.org/kdepriv">
 <info>
  <metadata owner="http://www.kde.org">
   <kde_places_version>4</kde_places_version>
   <GroupState-Places-IsHidden>false</GroupState-Places-IsHidden>
  </metadata>
 </info>
)";
    int id = 0;
    for (const KdePlace &place : places) {
        xml += " <bookmark href=\"" + place.href.toHtmlEscaped().toUtf8() + "\">\n";
        xml += "  <title>" + place.title.toHtmlEscaped().toUtf8() + "</title>\n";
        xml += "  <info>\n"
               "   <metadata owner=\"http://freedesktop.org\">\n"
               "    <bookmark:icon name=\"folder\"/>\n"
               "   </metadata>\n"
               "   <metadata owner=\"http://www.kde.org\">\n";
        xml += "    <ID>1700000000/" + QByteArray::number(id++) + "</ID>\n";
        if (place.hidden)
            xml += "    <IsHidden>true</IsHidden>\n";
        if (place.systemItem)
            xml += "    <isSystemItem>true</isSystemItem>\n";
        xml += "   </metadata>\n"
               "  </info>\n"
               " </bookmark>\n";
    }
    xml += R"( <separator>
  <info>
   <metadata owner="http://www.kde.org">
    <UDI>/org/freedesktop/UDisks2/block_devices/sda1</UDI>
    <isSystemItem>true</isSystemItem>
   </metadata>
  </info>
 </separator>
</xbel>
)";
    return xml;
}

/// The file URL of a local path in a places file.
inline QString href(const QString &path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

/// Saves the file as the file managers do: written aside, then renamed into
/// place. False when that failed.
inline bool save(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    return file.commit();
}

} // namespace FileManagerBookmarks
