/*
 * Makes a process either the holder of a bus name or a client of the process that holds it.
 * claim() exports the object, asks for the name, and turns to forward() when the name is taken.
 * forward() sends Activate or Open to the holder, where the adaptor turns the call into the
 * activated or opened signal. m_primary records a successful claim and decides what the destructor
 * gives back.
 */
#include "desktop/ApplicationInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QVariantMap>

namespace platform {

namespace {

/// The interface as the freedesktop Desktop Entry specification defines
/// it. Actions are not offered, so ActivateAction does nothing.
class FreedesktopApplication : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // The exported object owns the adaptor as its child; the instance is only referenced and must
    // exist whenever a call arrives.
    FreedesktopApplication(QObject *object, ApplicationInstance &instance)
        : QDBusAbstractAdaptor(object)
        , m_instance(instance)
    {}

public Q_SLOTS:
    void Activate(const QVariantMap &platformData)
    {
        Q_UNUSED(platformData);
        Q_EMIT m_instance.activated();
    }

    void Open(const QStringList &uris, const QVariantMap &platformData)
    {
        Q_UNUSED(platformData);
        QList<QUrl> urls;
        for (const QString &uri : uris) {
            // Strict parsing leaves out malformed URIs while the rest keep their order. The signal
            // is emitted even when none remain, so receivers must accept an empty list.
            const QUrl url(uri, QUrl::StrictMode);
            if (url.isValid())
                urls.append(url);
        }
        Q_EMIT m_instance.opened(urls);
    }

    void ActivateAction(const QString &name, const QVariantList &parameter,
                        const QVariantMap &platformData)
    {
        Q_UNUSED(name);
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
    }

private:
    ApplicationInstance &m_instance;
};

} // namespace

ApplicationInstance::ApplicationInstance(const QString &identifier, QDBusConnection connection,
                                         QObject *parent)
    : QObject(parent)
    , m_identifier(identifier)
    , m_connection(std::move(connection))
{}

ApplicationInstance::~ApplicationInstance()
{
    // Only a primary still has something registered: claim() takes the object off the bus again
    // when it does not get the name.
    if (m_primary) {
        m_connection.unregisterService(m_identifier);
        m_connection.unregisterObject(objectPath(m_identifier));
    }
}

QString ApplicationInstance::objectPath(const QString &identifier)
{
    QString path = identifier;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    // A dash may stand in a bus name but not in an object path, so "a.b-c" gives "/a/b_c".
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QLatin1Char('/') + path;
}

Result<ApplicationInstance::Role> ApplicationInstance::claim(const QList<QUrl> &urls)
{
    if (m_primary)
        return Role::primary;
    if (!m_connection.isConnected())
        return fail(QStringLiteral("There is no session bus: %1")
                            .arg(m_connection.lastError().message()));
    // Made once and kept for a later claim after a failed one. The adaptor has to be attached
    // before registerObject() exports the object.
    if (!m_object) {
        m_object = new QObject(this);
        new FreedesktopApplication(m_object, *this);
    }
    // The object goes on the bus before the name, so that whoever sees the name taken finds the
    // interface there.
    if (!m_connection.registerObject(objectPath(m_identifier), m_object))
        return fail(QStringLiteral("Couldn't offer %1 on the session bus.").arg(interfaceName));
    // Without queueing, a taken name is refused at once instead of leaving this process in line
    // for it.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> registered
            = m_connection.interface()->registerService(
                    m_identifier, QDBusConnectionInterface::DontQueueService,
                    QDBusConnectionInterface::DontAllowReplacement);
    if (registered.isValid() && registered.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_primary = true;
        return Role::primary;
    }
    m_connection.unregisterObject(objectPath(m_identifier));
    // An invalid reply means the request itself failed, which says nothing of another holder; only
    // a valid refusal leads to forwarding.
    if (!registered.isValid())
        return fail(registered.error().message());
    const Status forwarded = forward(m_connection, m_identifier, urls);
    if (!forwarded)
        return forwarded.failure();
    return Role::forwarded;
}

Status ApplicationInstance::forward(QDBusConnection connection, const QString &identifier,
                                    const QList<QUrl> &urls)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
            identifier, objectPath(identifier), interfaceName,
            urls.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    // Open takes the URIs and then the platform data, Activate the platform data alone, so the map
    // comes last in both cases.
    QVariantList arguments;
    if (!urls.isEmpty()) {
        QStringList uris;
        for (const QUrl &url : urls)
            uris.append(url.toString(QUrl::FullyEncoded));
        arguments.append(uris);
    }
    arguments.append(QVariantMap());
    call.setArguments(arguments);
    // The event loop turns while waiting, so that an instance in this very
    // process (as in tests) can answer.
    const QDBusMessage reply = connection.call(call, QDBus::BlockWithGui);
    // This also covers a call left unanswered until its timeout, which Qt reports as an error
    // message.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fail(reply.errorMessage());
    return {};
}

Status ApplicationInstance::forward(const QString &identifier, const QList<QUrl> &urls)
{
    return forward(QDBusConnection::sessionBus(), identifier, urls);
}

bool ApplicationInstance::isRunning(const QString &identifier)
{
    return isRunning(QDBusConnection::sessionBus(), identifier);
}

bool ApplicationInstance::isRunning(QDBusConnection connection, const QString &identifier)
{
    if (!connection.isConnected())
        return false;
    const QDBusReply<bool> registered = connection.interface()->isServiceRegistered(identifier);
    return registered.isValid() && registered.value();
}

QList<QUrl> ApplicationInstance::urlsFromArguments(const QStringList &arguments,
                                                   const QString &workingDirectory)
{
    QList<QUrl> urls;
    const QDir base(workingDirectory);
    for (const QString &argument : arguments) {
        // An empty argument would otherwise resolve to the folder itself.
        if (argument.isEmpty())
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        // A scheme of two letters or more: "C:" is no scheme, and a path
        // with a colon later on ("a:b") is a path relative to the folder.
        if (url.isValid() && url.scheme().size() > 1 && !argument.startsWith(QLatin1Char('/'))
            && argument.contains(QStringLiteral(":/"))) {
            urls.append(url);
            continue;
        }
        urls.append(QUrl::fromLocalFile(QDir::cleanPath(base.absoluteFilePath(argument))));
    }
    return urls;
}

} // namespace platform

#include "ApplicationInstance.moc"
