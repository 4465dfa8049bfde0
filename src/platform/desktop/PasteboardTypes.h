#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {

/// The pasteboard types the system reads and writes, and the one table that
/// maps each to the MIME type it travels as between applications.
enum class PasteboardType {
    fileURL,   ///< text/uri-list (file: URLs)
    URL,       ///< text/uri-list
    png,       ///< image/png
    jpeg,      ///< image/jpeg
    tiff,      ///< image/tiff
    heic,      ///< image/heic
    pdf,       ///< application/pdf
    gif,       ///< image/gif
    rtf,       ///< text/rtf
    html,      ///< text/html
    string,    ///< text/plain;charset=utf-8
    filenames, ///< "NSFilenamesPboardType": a JSON array of paths
};

class PasteboardTypes
{
public:
    static QString mimeType(PasteboardType type);
    /// The type's own name ("public.png", "NSFilenamesPboardType", ...).
    static QString identifier(PasteboardType type);
    static std::optional<PasteboardType> fromIdentifier(const QString &identifier);
    static QList<PasteboardType> allTypes();
};

} // namespace platform
