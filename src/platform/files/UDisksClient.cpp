/*
 * Carries out an eject as a chain of asynchronous D-Bus calls, each step started from the reply to
 * the one before. unmountAndEject arms a deadline, then findFileSystem reads the service's object
 * tree once and notes in the Operation which objects to act on. From there call and send run
 * Unmount, Lock for an encrypted volume, and Eject or PowerOff. The waiting reply handler holds
 * the Operation and so keeps it alive. Success, error and timeout all meet in finish, which lets
 * just the first outcome through.
 */
#include "files/UDisksClient.h"

#include "core/MainQueue.h"
#include "core/WorkItem.h"
#include "files/Volumes.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QMap>
#include <QVariantMap>

#include <chrono>

namespace platform {

const QString UDisksClient::service = QStringLiteral("org.freedesktop.UDisks2");

namespace {

const QString kRootPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kEncrypted = QStringLiteral("org.freedesktop.UDisks2.Encrypted");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kNoObject = QStringLiteral("/");

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QString, Interfaces>;

/// The answer of GetManagedObjects, a{oa{sa{sv}}}, read by hand so that
/// nothing has to be registered with the type system.
ManagedObjects managedObjects(const QDBusArgument &argument)
{
    // Begin and end calls must pair up at each level, since reading moves one position through the
    // argument. An object with Filesystem and Block becomes one key whose map has two entries.
    ManagedObjects objects;
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        Interfaces interfaces;
        argument.beginMapEntry();
        argument >> path;
        argument.beginMap();
        while (!argument.atEnd()) {
            QString name;
            QVariantMap properties;
            argument.beginMapEntry();
            argument >> name >> properties;
            argument.endMapEntry();
            interfaces.insert(name, properties);
        }
        argument.endMap();
        argument.endMapEntry();
        objects.insert(path.path(), interfaces);
    }
    argument.endMap();
    return objects;
}

// A list of byte strings inside a variant arrives still undecoded, as a QDBusArgument, and is
// streamed out here. A missing property gives an empty list.
QByteArrayList byteArrays(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>()) {
        QByteArrayList list;
        value.value<QDBusArgument>() >> list;
        return list;
    }
    return value.value<QByteArrayList>();
}

// A missing property becomes “/” as well, so one comparison with kNoObject covers both “absent”
// and “none”.
QString objectPath(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return kNoObject;
}

/// The bus's own time limit, past the operation's deadline, so that the
/// deadline is what bounds an eject: the bus's shorter default would cut a
/// slow flush of a stick short.
int callTimeoutMs()
{
    // With the 60 s ejectTimeout this is 60000 + 5000 = 65000 ms. It applies to each call, whereas
    // the deadline spans the whole chain.
    return int(std::chrono::milliseconds(Volumes::ejectTimeout).count()) + 5000;
}

} // namespace

// The state of one eject, shared by its steps. The fields from fileSystem on are filled from the
// GetManagedObjects reply before Unmount is sent; later steps just read them.
struct UDisksClient::Operation
{
    QString mountPoint;
    std::function<void(Status)> completion;
    bool finished{ false };
    WorkItemRef deadline;
    QString fileSystem;
    QString encryptedBacking{ kNoObject };
    QString drive{ kNoObject };
    bool ejectable{ false };
    bool canPowerOff{ false };
};

UDisksClient::UDisksClient(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

void UDisksClient::unmountAndEject(const QString &mountPoint,
                                   std::function<void(Status)> completion)
{
    auto operation = std::make_shared<Operation>();
    operation->mountPoint = mountPoint;
    operation->completion = std::move(completion);
    // Here the completion runs before this method returns, and no deadline exists yet, which is
    // why finish tests for one.
    if (!m_bus.isConnected()) {
        finish(operation, fail(QStringLiteral("The disk service cannot be reached")));
        return;
    }
    std::weak_ptr<Operation> weak = operation;
    // The reference is weak because the operation owns the deadline, and a strong one would form a
    // cycle. finish is static, so the closure needs no client.
    operation->deadline = WorkItem::make([weak] {
        if (auto late = weak.lock())
            finish(late, fail(QStringLiteral("The disk service did not answer in time")));
    });
    MainQueue::asyncAfter(std::chrono::duration_cast<Duration>(Volumes::ejectTimeout),
                          operation->deadline);
    findFileSystem(operation);
}

void UDisksClient::findFileSystem(const std::shared_ptr<Operation> &operation)
{
    const QDBusMessage message = QDBusMessage::createMethodCall(
            service, kRootPath, kObjectManager, QStringLiteral("GetManagedObjects"));
    send(operation, message, [this, operation](const QDBusMessage &reply) {
        if (reply.arguments().isEmpty() || !reply.arguments().first().canConvert<QDBusArgument>()) {
            finish(operation,
                   fail(QStringLiteral("The disk service gave an answer it should not")));
            return;
        }
        const ManagedObjects objects
                = managedObjects(reply.arguments().first().value<QDBusArgument>());
        // The comparison is made on encoded bytes, as the service reports mount points in bytes:
        // “/media/a” with its zero byte loses the zero and then matches.
        QByteArray wanted = QFile::encodeName(operation->mountPoint);
        for (auto object = objects.begin(); object != objects.end(); ++object) {
            const auto fileSystem = object->constFind(kFilesystem);
            if (fileSystem == object->constEnd())
                continue;
            for (QByteArray point : byteArrays(fileSystem->value(QStringLiteral("MountPoints")))) {
                // The service writes each mount point with its C string's
                // terminating zero.
                while (point.endsWith('\0'))
                    point.chop(1);
                if (point != wanted)
                    continue;
                operation->fileSystem = object.key();
                const QVariantMap block = object->value(kBlock);
                operation->encryptedBacking
                        = objectPath(block.value(QStringLiteral("CryptoBackingDevice")));
                operation->drive = objectPath(block.value(QStringLiteral("Drive")));
            }
        }
        if (operation->fileSystem.isEmpty()) {
            finish(operation, fail(QStringLiteral("“%1” is not a disk that can be ejected")
                                           .arg(operation->mountPoint)));
            return;
        }
        // An encrypted volume's file system lies on the unlocked device, so the drive is looked up
        // from the device that holds the encrypted data. If that object is not in the reply, the
        // drive becomes “/” and the chain ends after Lock.
        if (operation->encryptedBacking != kNoObject) {
            const QVariantMap backing = objects.value(operation->encryptedBacking).value(kBlock);
            operation->drive = objectPath(backing.value(QStringLiteral("Drive")));
        }
        const QVariantMap drive = objects.value(operation->drive).value(kDrive);
        operation->ejectable = drive.value(QStringLiteral("Ejectable")).toBool();
        operation->canPowerOff = drive.value(QStringLiteral("CanPowerOff")).toBool();

        // The order matters: a mounted file system keeps the unlocked device in use, and that
        // device keeps the drive in use. An error ends the chain in send, and steps already done
        // are not undone.
        call(operation, operation->fileSystem, kFilesystem, QStringLiteral("Unmount"),
             [this](const std::shared_ptr<Operation> &unmounted) {
                 auto ejectDrive = [this](const std::shared_ptr<Operation> &ready) {
                     // Eject is preferred when the drive offers both. With ejectable false and
                     // canPowerOff true, PowerOff is sent; with both false the unmount alone
                     // counts as success.
                     if (ready->drive == kNoObject || (!ready->ejectable && !ready->canPowerOff)) {
                         finish(ready, Status::success());
                         return;
                     }
                     call(ready, ready->drive, kDrive,
                          ready->ejectable ? QStringLiteral("Eject") : QStringLiteral("PowerOff"),
                          [](const std::shared_ptr<Operation> &done) {
                              finish(done, Status::success());
                          });
                 };
                 if (unmounted->encryptedBacking == kNoObject) {
                     ejectDrive(unmounted);
                     return;
                 }
                 call(unmounted, unmounted->encryptedBacking, kEncrypted, QStringLiteral("Lock"),
                      ejectDrive);
             });
    });
}

void UDisksClient::call(const std::shared_ptr<Operation> &operation, const QString &path,
                        const QString &interface, const QString &method,
                        std::function<void(const std::shared_ptr<Operation> &)> next)
{
    // The UDisks2 methods called this way take one argument, a map of options, and an empty map
    // asks for the defaults. GetManagedObjects takes none, so it goes to send directly.
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message << QVariantMap();
    send(operation, message,
         [operation, next = std::move(next)](const QDBusMessage &) { next(operation); });
}

void UDisksClient::send(const std::shared_ptr<Operation> &operation, const QDBusMessage &message,
                        std::function<void(const QDBusMessage &reply)> onReply)
{
    // The client is the watcher's parent and the connection's context, so destroying the client
    // drops waiting replies without running their handlers.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs()), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, operation, onReply = std::move(onReply)] {
                watcher->deleteLater();
                // A late answer to an operation that timed out is dropped.
                if (operation->finished)
                    return;
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    finish(operation, fail(reply.errorMessage()));
                    return;
                }
                onReply(reply);
            });
}

void UDisksClient::finish(const std::shared_ptr<Operation> &operation, Status status)
{
    if (operation->finished)
        return;
    // Set before the completion runs, so that a late reply, the deadline or a call back into
    // finish cannot report a second outcome.
    operation->finished = true;
    if (operation->deadline)
        operation->deadline->cancel();
    // Moved out so that what the completion captured is released on return, even while a reply
    // handler still holds the operation.
    auto completion = std::move(operation->completion);
    if (completion)
        completion(std::move(status));
}

} // namespace platform
