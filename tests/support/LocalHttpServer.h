#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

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

    QTcpServer m_server;
    QHash<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_requests{ 0 };
};
