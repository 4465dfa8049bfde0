#include "dragdrop/PasteboardDropHandler.h"

#include "FolderDidChange.h"
#include "RealHome.h"
#include "ToastCenter.h"
#include "core/FileURL.h"
#include "core/Log.h"
#include "core/MainQueue.h"
#include "desktop/Beep.h"
#include "desktop/Keyboard.h"
#include "desktop/Pasteboard.h"
#include "dragdrop/FileDropHandler.h"
#include "dragdrop/InAppDropLatch.h"
#include "files/FileNames.h"
#include "files/FileOperations.h"
#include "files/Trash.h"
#include "net/Downloader.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QStringEncoder>

using platform::FileNames;
using platform::Pasteboard;
using platform::PasteboardType;

namespace {

const QString kSuccessSymbol = QStringLiteral("checkmark.circle.fill");
const QString kFallbackDownloadName = QStringLiteral("download");

void announceSaved(const QString &fileName, const QUrl &folder)
{
    postFolderDidChange(folder);
    ToastCenter::shared().show(QStringLiteral("Saved %1 to %2")
                                       .arg(fileName, platform::FileURL::lastPathComponent(folder)),
                               kSuccessSymbol);
}

/// The TIFF as PNG, or none when it does not decode or encode.
std::optional<QByteArray> pngFromTiff(const QByteArray &tiff)
{
    const QImage image = QImage::fromData(tiff, "TIFF");
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return png;
}

std::optional<QByteArray> utf8Losslessly(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

/// The link's last path component with its percent escapes removed; none
/// when they do not decode to text.
std::optional<QString> nameFromLink(const QUrl &url)
{
    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const QByteArray component = path.mid(path.lastIndexOf('/') + 1);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString name = decoder(QByteArray::fromPercentEncoding(component));
    if (decoder.hasError())
        return std::nullopt;
    return name;
}

/// Whether the character only steers how text is shown: control
/// characters (NUL among them, which no file name can hold) and format
/// characters, the bidirectional overrides and isolates among them, which
/// make "invoice\u202Etxt.exe" show as "invoiceexe.txt".
bool isInvisibleSteering(char32_t character)
{
    const auto category = QChar::category(character);
    return category == QChar::Other_Control || category == QChar::Other_Format
           || category == QChar::Other_Surrogate;
}

/// A downloaded file's name comes from the server or the link, both outside
/// input. It is reduced to one plain name that can only ever land directly
/// inside the target folder and shows as what it is: control and format
/// characters are dropped, only what follows the last "/" (or "\", the
/// separator of names written on Windows) is kept, and what is left when
/// that is empty, "." or ".." is "download".
QString singleFileName(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            if (!isInvisibleSteering(QChar::surrogateToUcs4(c, name.at(i + 1))))
                cleaned.append(name.mid(i, 2));
            ++i;
        } else if (!isInvisibleSteering(c.unicode())) {
            cleaned.append(c);
        }
    }
    const qsizetype separator = std::max(cleaned.lastIndexOf(QLatin1Char('/')),
                                         cleaned.lastIndexOf(QLatin1Char('\\')));
    cleaned = cleaned.mid(separator + 1);
    // Leading dots go, as browsers drop them from download names: a server
    // must not be able to plant a hidden file such as a shell start-up file
    // through a dropped link. This also turns "." and ".." into nothing.
    qsizetype dots = 0;
    while (dots < cleaned.size() && cleaned.at(dots) == QLatin1Char('.'))
        ++dots;
    cleaned = cleaned.mid(dots);
    if (cleaned.isEmpty())
        return kFallbackDownloadName;
    return cleaned;
}

qsizetype utf8Length(QStringView text)
{
    return text.toUtf8().size();
}

/// The name made of the base, the suffix (" 2") and the extension, with the
/// base shortened as far as needed for the whole to fit in a file name.
/// An extension that leaves no room for the base counts as part of it.
QString fittedName(const QString &base, const QString &suffix, const QString &extension)
{
    // Room for at least one character of any length.
    constexpr qsizetype kLongestCharacter = 4;
    const qsizetype tail = utf8Length(suffix) + utf8Length(extension);
    if (tail + kLongestCharacter <= FileNames::kMaximumBytes)
        return FileNames::utf8Prefix(base, FileNames::kMaximumBytes - tail) + suffix + extension;
    return FileNames::utf8Prefix(QString(base + extension),
                                 FileNames::kMaximumBytes - utf8Length(suffix))
           + suffix;
}

} // namespace

bool PasteboardDropHandler::routeDrop(const QMimeData *data, const QUrl &into)
{
    InAppDropLatch::setArmed(true);
    const bool copy = platform::Keyboard::currentModifierFlags() & platform::ModifierFlag::command;
    if (!data || !into.isLocalFile())
        return false;

    const auto fileURLs = Pasteboard::readURLs(data, Pasteboard::URLReading::fileURLsOnly);
    if (!fileURLs.isEmpty()) {
        for (const auto &url : fileURLs)
            FileDropHandler::perform(url, into, copy);
        return true;
    }
    if (const auto png = Pasteboard::data(data, PasteboardType::png)) {
        writeData(*png, QStringLiteral("image"), QStringLiteral("png"), into);
        return true;
    }
    if (const auto jpeg = Pasteboard::data(data, PasteboardType::jpeg)) {
        writeData(*jpeg, QStringLiteral("image"), QStringLiteral("jpg"), into);
        return true;
    }
    if (const auto tiff = Pasteboard::data(data, PasteboardType::tiff)) {
        if (const auto png = pngFromTiff(*tiff))
            writeData(*png, QStringLiteral("image"), QStringLiteral("png"), into);
        else
            writeData(*tiff, QStringLiteral("image"), QStringLiteral("tiff"), into);
        return true;
    }
    if (const auto heic = Pasteboard::data(data, PasteboardType::heic)) {
        writeData(*heic, QStringLiteral("image"), QStringLiteral("heic"), into);
        return true;
    }
    for (const auto &url : Pasteboard::readURLs(data)) {
        if (!url.isLocalFile()) {
            downloadAndSave(url, into);
            return true;
        }
    }
    if (const auto rtf = Pasteboard::data(data, PasteboardType::rtf)) {
        writeData(*rtf, QStringLiteral("Snippet"), QStringLiteral("rtf"), into);
        return true;
    }
    if (const auto html = Pasteboard::data(data, PasteboardType::html)) {
        writeData(*html, QStringLiteral("Snippet"), QStringLiteral("html"), into);
        return true;
    }
    if (const auto text = Pasteboard::string(data)) {
        const auto bytes = utf8Losslessly(*text);
        if (!bytes)
            return false;
        writeData(*bytes, QStringLiteral("Clipping"), QStringLiteral("txt"), into);
        return true;
    }
    return false;
}

void PasteboardDropHandler::writeData(const QByteArray &data, const QString &name,
                                      const QString &ext, const QUrl &into)
{
    const QString stamp = platform::MainQueue::currentDate()
                                  .toUTC()
                                  .toString(Qt::ISODate)
                                  .replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString fileName = QStringLiteral("%1-%2.%3").arg(name, stamp, ext);
    const auto written
            = placeNewFile(fileName, into, platform::MainQueue::currentDate(),
                           [&data](const QString &destination) {
                               return platform::FileOperations::createFile(destination, data);
                           });
    if (!written) {
        platform::log(QStringLiteral("[Quaddle] saving ") + fileName + QStringLiteral(" in ")
                      + into.toLocalFile() + QStringLiteral(" failed: ") + written.error());
        platform::beep();
        return;
    }
    announceSaved(QFileInfo(*written).fileName(), into);
}

platform::Result<QString>
PasteboardDropHandler::placeNewFile(const QString &fileName, const QUrl &into,
                                    const QDateTime &date, const platform::Trash::Placement &place)
{
    if (!platform::Trash::isFilesFolder(into)) {
        const QString destination = uniqueDestination(fileName, into).toLocalFile();
        if (const platform::Status placed = place(destination); !placed)
            return placed.failure();
        return destination;
    }
    // A new file in the Trash is described there as if it had been trashed
    // from the home folder, where putting it back then takes it.
    return platform::Trash::put(
            platform::FileURL::appending(platform::FileURL::path(RealHome::url()), fileName), date,
            place);
}

QUrl PasteboardDropHandler::uniqueDestination(const QString &fileName, const QUrl &folder)
{
    // Only the last extension is split off, and a leading dot does not
    // start one: archive.tar.gz goes on as "archive.tar 2.gz", .hidden as
    // ".hidden 2". A name too long for the file system, or one that the
    // number would make too long, gives up the end of its base.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0 && dot < fileName.size() - 1;
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot) : QString();
    const QString folderPath = platform::FileURL::standardizedPath(folder);
    for (qint64 n = 1;; ++n) {
        const QString suffix = n == 1 ? QString() : QLatin1Char(' ') + QString::number(n);
        const QString candidate
                = platform::FileURL::appending(folderPath, fittedName(base, suffix, extension));
        if (!platform::FileOperations::itemExists(candidate))
            return QUrl::fromLocalFile(candidate);
    }
}

void PasteboardDropHandler::downloadAndSave(const QUrl &url, const QUrl &into)
{
    using platform::Downloader;
    const QDateTime date = platform::MainQueue::currentDate();
    Downloader::shared().download(
            url, &ToastCenter::shared(),
            [url, into, date](const platform::Result<Downloader::Download> &outcome)
                    -> Downloader::MainQueueBlock {
                // On the download thread: the temporary file is gone once
                // this returns, so it is moved into the folder here. A
                // download that delivered no file shows nothing.
                if (!outcome)
                    return {};
                const QString name = singleFileName(outcome->suggestedFilename.value_or(
                        nameFromLink(url).value_or(kFallbackDownloadName)));
                const QString temporary = outcome->temporaryFile;
                const auto moved
                        = placeNewFile(name, into, date, [&temporary](const QString &destination) {
                              return platform::FileOperations::moveItem(temporary, destination);
                          });
                if (!moved) {
                    platform::log(QStringLiteral("[Quaddle] saving a download as ") + name
                                  + QStringLiteral(" in ") + into.toLocalFile()
                                  + QStringLiteral(" failed: ") + moved.error());
                    return [] { platform::beep(); };
                }
                const QString savedName = QFileInfo(*moved).fileName();
                return [savedName, into] { announceSaved(savedName, into); };
            });
}
