#pragma once

#include "core/Result.h"
#include "desktop/PasteboardTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QMimeData;

namespace platform {

/// Reads and writes pasteboard contents. A pasteboard is a QMimeData: the
/// general one is the clipboard's, a drag's is the one its drop event
/// carries. Reading never takes ownership.
class Pasteboard
{
public:
    /// How URLs are read.
    enum class URLReading {
        any,          ///< every URL on the pasteboard, file URLs included
        fileURLsOnly, ///< only file URLs
    };

    /// The URLs on the pasteboard in their order; empty when there are none.
    /// File URLs come only from text/uri-list; as file URLs only, those
    /// that name another machine are left out. Other URLs also come from
    /// text/x-moz-url, which some browsers put on a link drag without a URI
    /// list. Plain text is never read as a URL, even when it looks like one:
    /// text selected and dragged from an editor is saved as text, and
    /// dropping text never starts a network request.
    static QList<QUrl> readURLs(const QMimeData *data, URLReading reading = URLReading::any);

    /// The bytes stored for the type, or none when the pasteboard has none.
    /// Every MIME spelling applications use for the type is accepted (RTF
    /// also as application/rtf). An empty entry counts as none: it is what a
    /// source that failed to provide its data leaves behind.
    static std::optional<QByteArray> data(const QMimeData *data, PasteboardType type);

    /// The plain text (text/plain;charset=utf-8, else text/plain), or none
    /// when there is no text or its bytes are not valid UTF-8 (the text
    /// could then only be read with losses). An empty text is a text.
    static std::optional<QString> string(const QMimeData *data);

    /// Puts the URLs on the pasteboard as text/uri-list.
    static void writeURLs(QMimeData *data, const QList<QUrl> &urls);
    /// Puts the bytes on the pasteboard under the type's MIME type.
    static void writeData(QMimeData *data, PasteboardType type, const QByteArray &bytes);
    /// Puts the text on the pasteboard as text/plain and text/plain;charset=utf-8.
    static void writeString(QMimeData *data, const QString &string);

    /// The general pasteboard's contents as they stand now (may be null).
    static const QMimeData *general();
    /// Clears the general pasteboard and puts only the text on it; fails
    /// when the application has no clipboard.
    static Status setGeneralString(const QString &string);
};

} // namespace platform
