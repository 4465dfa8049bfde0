#include "net/Downloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QThread>

#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace platform {

namespace {

// A temporary file is private (0600); the saved download should get what any
// new file the user makes gets: 0666 less the process's umask.
void giveOrdinaryPermissions(QFile &file)
{
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const auto value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = static_cast<mode_t>(value);
            }
        }
    }
    ::chmod(QFile::encodeName(file.fileName()).constData(), 0666 & ~mask);
}

Downloader *g_shared = nullptr;

void stopShared()
{
    delete g_shared;
    g_shared = nullptr;
}

bool isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
           || scheme == QLatin1String("data");
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

/// A reader over one Content-Disposition value, after RFC 6266: a
/// disposition type, then parameters "name=token" or name="quoted string".
class DispositionParser
{
public:
    explicit DispositionParser(const QByteArray &text)
        : m_text(text)
    {}

    /// Calls the visitor with each parameter's lower-case name and raw value.
    void parameters(const std::function<void(const QByteArray &, const QByteArray &)> &visit)
    {
        skipUntil(';');
        while (m_pos < m_text.size()) {
            ++m_pos; // the ';'
            skipSpace();
            const QByteArray name = readUntilAny("=;").trimmed().toLower();
            if (m_pos >= m_text.size() || m_text[m_pos] != '=') {
                continue;
            }
            ++m_pos; // the '='
            skipSpace();
            const QByteArray value = peek() == '"' ? readQuoted() : readUntilAny(";").trimmed();
            skipUntil(';');
            if (!name.isEmpty())
                visit(name, value);
        }
    }

private:
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    void skipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }

    void skipUntil(char c)
    {
        while (m_pos < m_text.size() && m_text[m_pos] != c)
            ++m_pos;
    }

    QByteArray readUntilAny(const char *stops)
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !std::strchr(stops, m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    QByteArray readQuoted()
    {
        QByteArray value;
        ++m_pos; // the opening quote
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size())
                ++m_pos;
            value.append(m_text[m_pos]);
            ++m_pos;
        }
        if (m_pos < m_text.size())
            ++m_pos; // the closing quote
        return value;
    }

    QByteArray m_text;
    qsizetype m_pos{ 0 };
};

/// RFC 5987: charset'language'percent-encoded-value.
std::optional<QString> decodeExtendedValue(const QByteArray &value)
{
    const qsizetype first = value.indexOf('\'');
    const qsizetype second = first < 0 ? -1 : value.indexOf('\'', first + 1);
    if (second < 0)
        return std::nullopt;
    const QByteArray charset = value.left(first).toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1));
    if (charset == "utf-8")
        return decodeUtf8(bytes);
    if (charset == "iso-8859-1")
        return QString::fromLatin1(bytes);
    return std::nullopt;
}

} // namespace

Downloader::Downloader()
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("Downloader"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

Downloader::~Downloader()
{
    // The manager and its replies belong to the download thread and are
    // destroyed there; the thread then ends and the rest can go.
    QMetaObject::invokeMethod(
            m_context,
            [this] {
                delete m_manager;
                m_manager = nullptr;
            },
            Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

Downloader &Downloader::shared()
{
    // Its thread must end while the application object still exists, so it
    // goes with that object rather than with the static objects.
    static const bool created = [] {
        g_shared = new Downloader;
        qAddPostRoutine(stopShared);
        return true;
    }();
    Q_UNUSED(created);
    return *g_shared;
}

void Downloader::download(const QUrl &url, TaskOwner owner, Completion completion)
{
    ++m_pending;
    QMetaObject::invokeMethod(
            m_context,
            [this, job = Job{ url, std::move(owner), std::move(completion) }] { start(job); },
            Qt::QueuedConnection);
}

void Downloader::finish(const Job &job, const Result<Download> &outcome, QFile *file)
{
    MainQueueBlock block = job.completion(outcome);
    // Whatever the completion left in place goes now.
    if (file)
        file->remove();
    if (block) {
        MainQueue::async([owner = job.owner, block = std::move(block)] {
            if (owner.isAlive())
                block();
        });
    }
    --m_pending;
}

void Downloader::start(const Job &job)
{
    if (!isFetchable(job.url)) {
        finish(job, fail(QStringLiteral("Unsupported URL scheme")));
        return;
    }
    auto file = std::make_shared<QTemporaryFile>(QDir::tempPath()
                                                 + QStringLiteral("/quaddle-download-XXXXXX"));
    if (!file->open()) {
        finish(job, fail(file->errorString()));
        return;
    }
    if (!m_manager)
        m_manager = new QNetworkAccessManager(m_context);

    QNetworkRequest request(job.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // HTTP/1.1 only: its reading stops while the reply's read buffer is
    // full, which holds the server back through TCP; an HTTP/2 stream would
    // go on being read whatever the reply has taken from it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = m_manager->get(request);
    reply->setReadBufferSize(kReadBufferSize);
    auto writeFailed = std::make_shared<bool>(false);

    // The body goes straight to disk as it arrives, so a large download
    // never sits in memory.
    auto drain = [reply, file, writeFailed] {
        const QByteArray chunk = reply->readAll();
        if (*writeFailed || chunk.isEmpty())
            return;
        if (file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, m_context, drain);
    QObject::connect(reply, &QNetworkReply::finished, m_context,
                     [this, reply, file, writeFailed, drain, job] {
                         drain();
                         reply->deleteLater();
                         const auto outcome = [&]() -> Result<Download> {
                             // A failed write aborted the reply, so it is
                             // asked first.
                             if (*writeFailed)
                                 return fail(file->errorString());
                             if (reply->error() != QNetworkReply::NoError)
                                 return fail(reply->errorString());
                             if (!file->flush())
                                 return fail(file->errorString());
                             file->close();
                             giveOrdinaryPermissions(*file);
                             return Download{ file->fileName(),
                                              filenameFromContentDisposition(
                                                      reply->rawHeader("Content-Disposition")) };
                         }();
                         finish(job, outcome, file.get());
                     });
}

std::optional<QString> Downloader::filenameFromContentDisposition(const QByteArray &header)
{
    std::optional<QString> plain;
    std::optional<QString> extended;
    DispositionParser(header).parameters([&](const QByteArray &name, const QByteArray &value) {
        if (name == "filename*" && !extended)
            extended = decodeExtendedValue(value);
        else if (name == "filename" && !plain)
            plain = decodeUtf8(value).value_or(QString::fromLatin1(value));
    });
    if (extended && !extended->isEmpty())
        return extended;
    if (plain && !plain->isEmpty())
        return plain;
    return std::nullopt;
}

} // namespace platform
