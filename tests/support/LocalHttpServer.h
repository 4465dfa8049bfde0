#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <memory>

/// A small HTTP/1.1 server on 127.0.0.1 for download tests: it answers GET
/// requests from a table of canned responses (404 for any other path) and
/// closes each connection after its one response. It runs on the thread
/// that made it, so the test's event processing drives it.
class LocalHttpServer
{
public:
    struct Response
    {
        int status{ 200 };
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    /// Requests larger than this are cut off rather than buffered.
    static constexpr qsizetype maximumRequestSize = 64 * 1024;

    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    bool isListening() const { return m_server.isListening(); }

    /// The URL of the path on this server; the path is used as written, so
    /// percent escapes in it stay escapes.
    QUrl url(const QByteArray &encodedPath) const
    {
        return QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(m_server.serverPort())
                                 + encodedPath);
    }

    /// Answers requests for the path (as sent, escapes included).
    void route(const QByteArray &encodedPath, const Response &response)
    {
        m_routes.insert(encodedPath, response);
    }

    /// Answers requests for the path with a body of the given length, made
    /// as fast as the client takes it: the server keeps at most a small
    /// amount waiting in its socket, so what it has sent is what the
    /// client's side took in.
    void routeStream(const QByteArray &encodedPath, qint64 length)
    {
        m_streams.insert(encodedPath, length);
    }

    /// The body bytes of streamed responses that left this server so far.
    qint64 streamedBytes() const { return m_streamed; }

    int requestCount() const { return m_requests; }

private:
    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray &request = m_pending[socket];
            request += socket->readAll();
            if (request.size() > maximumRequestSize) {
                m_pending.remove(socket);
                socket->abort();
                return;
            }
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
            m_pending.remove(socket);
            ++m_requests;
            const QByteArray path = requestLine.size() >= 2 ? requestLine[1] : QByteArray("/");
            if (m_streams.contains(path))
                stream(socket, m_streams.value(path));
            else
                respond(socket, m_routes.value(path, Response{ 404, {}, "not found" }));
        });
    }

    static void respond(QTcpSocket *socket, const Response &response)
    {
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        reply += "Connection: close\r\n";
        for (const auto &[name, value] : response.headers)
            reply += name + ": " + value + "\r\n";
        reply += "\r\n" + response.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    void stream(QTcpSocket *socket, qint64 length)
    {
        static constexpr qint64 chunkSize = 64 * 1024;
        static constexpr qint64 waitingAtMost = 4 * chunkSize;
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length)
                      + "\r\nConnection: close\r\n\r\n");
        const auto left = std::make_shared<qint64>(length);
        const QByteArray chunk(chunkSize, 's');
        auto topUp = [socket, left, chunk] {
            while (*left > 0 && socket->bytesToWrite() < waitingAtMost) {
                const qint64 size = std::min<qint64>(*left, chunk.size());
                socket->write(chunk.constData(), size);
                *left -= size;
            }
            if (*left == 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, topUp](qint64 written) {
            m_streamed += written;
            topUp();
        });
        topUp();
    }

    QTcpServer m_server;
    QHash<QByteArray, qint64> m_streams;
    qint64 m_streamed{ 0 };
    QHash<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_requests{ 0 };
};
