#include "desktop/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>
#include <QSysInfo>

namespace platform {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kMozUrl = QStringLiteral("text/x-moz-url");
const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");

/// The MIME types a type is read from: its own first, then the other
/// spellings that applications are known to use for it.
QStringList readableMimeTypes(PasteboardType type)
{
    QStringList types{ PasteboardTypes::mimeType(type) };
    switch (type) {
    case PasteboardType::rtf:
        types << QStringLiteral("application/rtf");
        break;
    case PasteboardType::jpeg:
        types << QStringLiteral("image/jpg");
        break;
    case PasteboardType::string:
        types << kPlainText;
        break;
    default:
        break;
    }
    return types;
}

/// Decodes text/x-moz-url, which is UTF-16 in the sender's byte order,
/// usually without a byte-order mark; some senders use UTF-8 instead.
QString decodeMozUrl(const QByteArray &bytes)
{
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        std::optional<QStringConverter::Encoding> encoding;
        if ((b0 == 0xFF && b1 == 0xFE) || (b1 == 0 && b0 != 0))
            encoding = QStringConverter::Utf16LE;
        else if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 != 0))
            encoding = QStringConverter::Utf16BE;
        if (encoding) {
            QStringDecoder decoder(*encoding);
            return decoder(bytes);
        }
    }
    return QString::fromUtf8(bytes);
}

/// text/x-moz-url holds "url\ntitle" pairs; only the URL lines are kept.
QList<QUrl> urlsFromMozUrl(const QByteArray &bytes)
{
    QString text = decodeMozUrl(bytes);
    text.remove(QChar(0));
    const auto lines = text.split(QLatin1Char('\n'));
    QList<QUrl> urls;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QUrl url(lines[i].trimmed(), QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty() && !url.isRelative())
            urls.append(url);
    }
    return urls;
}

QList<QUrl> urlsFromUriList(const QMimeData *data)
{
    QList<QUrl> urls;
    for (const auto &url : data->urls()) {
        if (url.isValid() && !url.isEmpty() && !url.isRelative())
            urls.append(url);
    }
    return urls;
}

/// A file URL names a file of this machine only without a host or with
/// this machine's name; "file://etc/passwd" must not be read as the local
/// path "/etc/passwd". The host is dropped from the ones kept.
std::optional<QUrl> thisMachinesFileURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0
        && host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return QUrl::fromLocalFile(url.path(QUrl::FullyDecoded));
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

} // namespace

QList<QUrl> Pasteboard::readURLs(const QMimeData *data, URLReading reading)
{
    if (!data)
        return {};
    QList<QUrl> urls = urlsFromUriList(data);
    if (reading == URLReading::fileURLsOnly) {
        QList<QUrl> fileURLs;
        for (const auto &url : urls) {
            if (const auto fileURL = thisMachinesFileURL(url))
                fileURLs.append(*fileURL);
        }
        return fileURLs;
    }
    if (urls.isEmpty() && data->hasFormat(kMozUrl))
        urls = urlsFromMozUrl(data->data(kMozUrl));
    return urls;
}

std::optional<QByteArray> Pasteboard::data(const QMimeData *data, PasteboardType type)
{
    if (!data)
        return std::nullopt;
    for (const auto &mimeType : readableMimeTypes(type)) {
        if (!data->hasFormat(mimeType))
            continue;
        QByteArray bytes = data->data(mimeType);
        if (!bytes.isEmpty())
            return bytes;
    }
    return std::nullopt;
}

std::optional<QString> Pasteboard::string(const QMimeData *data)
{
    if (!data)
        return std::nullopt;
    for (const auto &mimeType : { kPlainTextUtf8, kPlainText }) {
        if (!data->hasFormat(mimeType))
            continue;
        // Text set in this process is handed over as it was set, so that a
        // caller can tell whether it encodes without losses; text from other
        // applications arrives as bytes and must be valid UTF-8.
        if (!isValidUtf8(data->data(mimeType)))
            return std::nullopt;
        return data->text();
    }
    return std::nullopt;
}

void Pasteboard::writeURLs(QMimeData *data, const QList<QUrl> &urls)
{
    data->setUrls(urls);
}

void Pasteboard::writeData(QMimeData *data, PasteboardType type, const QByteArray &bytes)
{
    data->setData(PasteboardTypes::mimeType(type), bytes);
}

void Pasteboard::writeString(QMimeData *data, const QString &string)
{
    data->setText(string);
    data->setData(kPlainTextUtf8, string.toUtf8());
}

const QMimeData *Pasteboard::general()
{
    auto *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

Status Pasteboard::setGeneralString(const QString &string)
{
    auto *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return fail(QStringLiteral("There is no clipboard"));
    auto *data = new QMimeData;
    writeString(data, string);
    clipboard->setMimeData(data);
    return {};
}

} // namespace platform
