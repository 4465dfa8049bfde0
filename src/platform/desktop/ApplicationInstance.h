#pragma once

#include "core/Result.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

/// The one running instance of the application on the user's session bus:
/// it holds the application's name there and answers the standard
/// org.freedesktop.Application interface, through which a second launch,
/// the command-line tool and a file manager's "Open With" reach it.
class ApplicationInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        /// This process holds the name and is the running instance.
        primary,
        /// Another process held it; what this launch was for went there.
        forwarded,
    };

    static inline const QString interfaceName = QStringLiteral("org.freedesktop.Application");

    explicit ApplicationInstance(const QString &identifier,
                                 QDBusConnection connection = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);
    ~ApplicationInstance() override;

    const QString &identifier() const { return m_identifier; }
    /// The object path the interface lives at: the identifier with its dots
    /// as slashes ("/com/quaddle/Quaddle").
    static QString objectPath(const QString &identifier);

    /// Takes the application's name on the bus. When another process holds
    /// it, the URLs go to that process (or, without URLs, it is asked to come
    /// forward) and this answers forwarded. A failure when there is no bus
    /// or the running instance did not answer.
    Result<Role> claim(const QList<QUrl> &urls = {});
    bool isPrimary() const { return m_primary; }

    /// Hands the URLs to the running instance (Open), or asks it to come
    /// forward (Activate) when there are none. Waits for its answer, turning
    /// the event loop meanwhile.
    static Status forward(QDBusConnection connection, const QString &identifier,
                          const QList<QUrl> &urls);
    /// The same on the user's session bus.
    static Status forward(const QString &identifier, const QList<QUrl> &urls);
    /// Whether some process holds the application's name.
    static bool isRunning(QDBusConnection connection, const QString &identifier);
    /// The same on the user's session bus.
    static bool isRunning(const QString &identifier);

    /// The URLs of a command line's arguments: an argument with a scheme
    /// ("file:///home/a") as it stands, any other as a path, made absolute
    /// against the folder.
    static QList<QUrl> urlsFromArguments(const QStringList &arguments,
                                         const QString &workingDirectory);

Q_SIGNALS:
    /// Another launch asked the running instance to come forward.
    void activated();
    /// Items were handed to the running instance to open.
    void opened(const QList<QUrl> &urls);

private:
    QString m_identifier;
    QDBusConnection m_connection;
    QObject *m_object{ nullptr };
    bool m_primary{ false };
};

} // namespace platform
