#pragma once

#include "core/Result.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

namespace platform {

/// Talks to the disk service, UDisks2, on the bus it is given (the system
/// bus in the application, a private bus in tests).
class UDisksClient : public QObject
{
    Q_OBJECT

public:
    static const QString service; // "org.freedesktop.UDisks2"

    explicit UDisksClient(QDBusConnection bus, QObject *parent = nullptr);

    /// Finds the file system mounted at the path, unmounts it, locks the
    /// encrypted device beneath it if there is one, and then ejects the
    /// drive's medium or, for a drive without an ejectable medium, powers the
    /// drive off. A drive that can do neither (an internal disk) is left
    /// after the unmount. The completion runs once, on the main thread; an
    /// answer that does not come within Volumes::ejectTimeout of the start
    /// is reported as a failure, and a late answer is then ignored.
    void unmountAndEject(const QString &mountPoint, std::function<void(Status)> completion);

private:
    struct Operation;
    void findFileSystem(const std::shared_ptr<Operation> &operation);
    void call(const std::shared_ptr<Operation> &operation, const QString &path,
              const QString &interface, const QString &method,
              std::function<void(const std::shared_ptr<Operation> &)> next);
    // Sends the message for the operation; an error reply finishes the
    // operation with the error, any other reply goes to `onReply`.
    void send(const std::shared_ptr<Operation> &operation, const QDBusMessage &message,
              std::function<void(const QDBusMessage &reply)> onReply);
    static void finish(const std::shared_ptr<Operation> &operation, Status status);

    QDBusConnection m_bus;
};

} // namespace platform
