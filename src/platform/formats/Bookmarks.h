#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

/// What a bookmark resolved to.
struct ResolvedBookmark
{
    /// A file URL; folders carry a trailing slash.
    QUrl url;
    /// The item at the stored path is not the one the bookmark was made for
    /// (its file ID differs).
    bool isStale{ false };
};

/// URL bookmarks in the binary "book" format, the one that the shared file
/// lists of the other platform carry, so that our own favorites and those
/// read from such a file resolve the same way.
///
/// The format: a 48-byte header ("book", the total size, a version word and
/// the header size), then a data area to which every offset is relative. The
/// data area starts with the offset of the first table of contents; each table
/// maps numeric keys to typed records (length, type, payload padded to four
/// bytes), and tables chain through a next-table offset.
///
/// Reading never trusts the data: every offset and length is checked against
/// the buffer, table chains and nested records are bounded and checked for
/// cycles, so hostile input yields an error and never a crash or a hang.
class Bookmarks
{
public:
    /// Resolution options, with the other platform's bit values.
    enum ResolutionOption : unsigned {
        withoutUI = 0x100,
        withoutMounting = 0x200,
    };

    /// Makes bookmark data for an existing local file or folder.
    static Result<QByteArray> create(const QUrl &url);

    /// Resolves bookmark data to the item now at its stored path. Nothing is
    /// ever mounted and no one is asked: a path that does not exist now (a
    /// deleted item, an unmounted volume) is an error. The options are
    /// accepted for the callers' sake; resolution never shows an interface.
    static Result<ResolvedBookmark> resolve(const QByteArray &data, unsigned options = 0);

    /// The absolute path stored in the bookmark, without looking at the file
    /// system.
    static Result<QString> storedPath(const QByteArray &data);
};

} // namespace platform
