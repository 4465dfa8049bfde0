#include "formats/Bookmarks.h"
#include "formats/GtkBookmarks.h"
#include "formats/KdePlaces.h"
#include "formats/KeyFile.h"
#include "formats/KeyedUnarchiver.h"
#include "formats/PropertyList.h"
#include "testing/PropertyListWriter.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using platform::KeyedUnarchiver;
using platform::PropertyList;
using platform::PropertyListWriter;

namespace {

// The first byte of every input picks what reads the rest. The values are
// fixed, so that corpus files keep their meaning when readers are added.
enum Reader : uint8_t {
    AnyPropertyList = 0,
    BinaryPropertyList = 1,
    XmlPropertyList = 2,
    KeyedArchive = 3,
    // XML in, through the binary writer and reader, and back: both forms
    // must carry the same values.
    PropertyListRoundTrip = 4,
    // Binary in, written and read again: the second writing must give the
    // same bytes as the first.
    BinaryRoundTrip = 5,
    // URL bookmark data: the stored path, then a resolution, which only
    // ever looks the path up.
    Bookmark = 6,
    // Desktop entries and mimeapps.list: every lookup of the file's own
    // keys, localized and as lists.
    KeyFileReader = 7,
    // The file managers' sidebar bookmarks: GTK's lines, KDE's XBEL.
    GtkBookmarkLines = 8,
    KdePlacesFile = 9,
};

// Counts the values of a tree as a walk meets them, up to a cap: shared
// objects of a binary list may unfold into far more values than its size.
qint64 treeSize(const QVariant &value, qint64 cap)
{
    qint64 count = 1;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const auto &element : value.toList()) {
            count += treeSize(element, cap - count);
            if (count > cap)
                break;
        }
    } else if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end() && count <= cap; ++it)
            count += 1 + treeSize(it.value(), cap - count);
    }
    return count;
}

void binaryRoundTrip(const QByteArray &input)
{
    const auto value = PropertyList::readBinary(input);
    // Writing unfolds shared objects; huge unfoldings only cost time here.
    if (!value || treeSize(*value, 10000) > 10000)
        return;
    const auto first = PropertyListWriter::writeBinary(*value);
    if (!first)
        std::abort();
    const auto back = PropertyList::readBinary(*first);
    if (!back)
        std::abort();
    const auto second = PropertyListWriter::writeBinary(*back);
    if (!second || *second != *first)
        std::abort();
}

void bookmark(const QByteArray &input)
{
    const auto path = platform::Bookmarks::storedPath(input);
    // A path that is read at all is absolute and names what its components
    // say: no empty, dot or dot-dot components and no NUL. It is one the
    // file system takes: names of at most 255 bytes, at most 4,096 in all.
    if (path) {
        const QString &text = *path;
        const QStringList names = text.split(QLatin1Char('/'));
        if (!text.startsWith(QLatin1Char('/')) || text.contains(QLatin1String("//"))
            || text.contains(QChar(0)) || names.contains(QLatin1String(".."))
            || names.contains(QLatin1String(".")) || text.toUtf8().size() > 4096
            || std::any_of(names.begin(), names.end(),
                           [](const QString &name) { return name.toUtf8().size() > 255; }))
            std::abort();
    }
    // Either outcome is fine; only a crash, a hang or a huge allocation is not.
    (void)platform::Bookmarks::resolve(input);
}

void keyFile(const QByteArray &input)
{
    const auto file = platform::KeyFile::parse(input);
    const QString group = QStringLiteral("Desktop Entry");
    for (const char *key : { "Name", "Type", "MimeType", "inode/directory" }) {
        (void)file.value(group, QLatin1String(key));
        (void)file.localizedValue(group, QLatin1String(key), QStringLiteral("sr_RS.UTF-8@latin"));
        (void)file.list(QStringLiteral("Default Applications"), QLatin1String(key));
    }
}

void roundTrip(const QByteArray &input)
{
    const auto value = PropertyList::readXml(input);
    if (!value)
        return;
    const auto xml = PropertyListWriter::writeXml(*value);
    const auto binary = PropertyListWriter::writeBinary(*value);
    // Everything the reader returns can be written.
    if (!xml || !binary)
        std::abort();
    const auto back = PropertyList::readBinary(*binary);
    if (!back)
        std::abort();
    const auto again = PropertyListWriter::writeXml(*back);
    if (!again || *again != *xml)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0]) {
    // Only a crash, a hang or a huge allocation fails; what the readers
    // answer is theirs to say.
    case AnyPropertyList:
        (void)PropertyList::read(input);
        break;
    case BinaryPropertyList:
        (void)PropertyList::readBinary(input);
        break;
    case XmlPropertyList:
        (void)PropertyList::readXml(input);
        break;
    case KeyedArchive:
        if (const auto unarchiver = KeyedUnarchiver::create(input)) {
            for (const auto &key : unarchiver->topKeys())
                (void)unarchiver->decodeObject(key);
        }
        break;
    case PropertyListRoundTrip:
        roundTrip(input);
        break;
    case BinaryRoundTrip:
        binaryRoundTrip(input);
        break;
    case Bookmark:
        bookmark(input);
        break;
    case KeyFileReader:
        keyFile(input);
        break;
    case GtkBookmarkLines:
        (void)platform::GtkBookmarks::parse(input);
        break;
    case KdePlacesFile:
        (void)platform::KdePlaces::parse(input);
        break;
    default:
        break;
    }
    return 0;
}
