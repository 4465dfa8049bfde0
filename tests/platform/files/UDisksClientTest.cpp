/*
 * Runs the disk client against a fake disk service over a real message bus, so that calls, replies
 * and errors are marshalled as they would be in use. A test first describes the block devices and
 * drives, then asks the client to eject a mount point, and at last compares the calls the fake
 * recorded. The expected chain is to unmount, to lock an encrypted container if there is one, and
 * then to eject or power off the drive, stopping at the first refusal. Refusals, unknown volumes,
 * silence and an absent service must each end in exactly one failed status.
 */
#include "files/UDisksClient.h"

#include "files/Volumes.h"
#include "testing/ManualClock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using platform::Status;
using platform::UDisksClient;

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

// These two end in a slash because device and drive names are appended to them directly.
const QString kBlockDevices = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
const QString kDrives = QStringLiteral("/org/freedesktop/UDisks2/drives/");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kEncrypted = QStringLiteral("org.freedesktop.UDisks2.Encrypted");

/// The disk service as far as ejecting goes: the object manager's list of
/// block devices and drives, and the Unmount, Lock, Eject and PowerOff
/// methods, which it records. A method can be told to fail, and the service
/// can be told to hold every call without answering.
class FakeUDisks : public QDBusVirtualObject
{
public:
    FakeUDisks()
    {
        // Qt can put these nested types into a message only once they are registered, and the
        // reply that lists the objects is made of them.
        qDBusRegisterMetaType<QByteArrayList>();
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
    }

    // The drive is a full object path while the device is only the last part of one. "/" stands
    // for no drive or no backing device, since an object path on D-Bus cannot be empty.
    void addFileSystem(const QString &device, const QByteArray &mountPoint, const QString &drive,
                       const QString &backing = QStringLiteral("/"))
    {
        Interfaces &object = objects[QDBusObjectPath(kBlockDevices + device)];
        object[kBlock] = { { QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive)) },
                           { QStringLiteral("CryptoBackingDevice"),
                             QVariant::fromValue(QDBusObjectPath(backing)) } };
        // The service gives mount points as byte strings with a zero byte at the end. The fake
        // adds it too, so a client that compares without removing it finds no match.
        object[kFilesystem]
                = { { QStringLiteral("MountPoints"),
                      QVariant::fromValue(QByteArrayList{ mountPoint + QByteArray(1, '\0') }) } };
    }
    // An encrypted container has no file system of its own and so no mount point. It is reached
    // only through the opened device that names it as its backing device.
    void addEncrypted(const QString &device, const QString &drive)
    {
        Interfaces &object = objects[QDBusObjectPath(kBlockDevices + device)];
        object[kBlock] = { { QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive)) },
                           { QStringLiteral("CryptoBackingDevice"),
                             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/"))) } };
        object[kEncrypted] = {};
    }
    void addDrive(const QString &drive, bool ejectable, bool canPowerOff)
    {
        objects[QDBusObjectPath(drive)][kDrive]
                = { { QStringLiteral("Ejectable"), ejectable },
                    { QStringLiteral("CanPowerOff"), canPowerOff } };
    }

    QString introspect(const QString &) const override { return {}; }

    // The order of the checks matters. Holding comes first, so that it covers the listing as well;
    // the listing is answered before anything is recorded; and a call is recorded before it can be
    // made to fail, so that refused calls show up too.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString method = message.interface() + QLatin1Char('.') + message.member();
        if (holdCalls) {
            // Returning true claims the message as handled although no reply is sent, which leaves
            // the caller waiting. The message is kept so that a test can answer it later.
            held.append(message);
            return true;
        }
        if (message.member() == QLatin1String("GetManagedObjects")) {
            connection.send(message.createReply(QVariant::fromValue(objects)));
            return true;
        }
        // Only the last part of the object path is kept: an unmount of ".../block_devices/sdb1" is
        // recorded as "sdb1 Unmount".
        calls.append(message.path().section(QLatin1Char('/'), -1) + QLatin1Char(' ')
                     + message.member());
        if (const auto error = failures.constFind(method); error != failures.constEnd()) {
            connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.UDisks2.Error.Failed"), *error));
            return true;
        }
        connection.send(message.createReply());
        return true;
    }

    ManagedObjects objects;
    // Maps an interface and method joined by a dot, such as kFilesystem + ".Unmount", to the text
    // of the error to answer with.
    QMap<QString, QString> failures;
    // Holds the actions in the order they arrived. Listings are left out, so tests need not know
    // how often the client asks for them.
    QStringList calls;
    bool holdCalls{ false };
    QList<QDBusMessage> held;
};

/// The fake service on a connection of its own to the test's private bus,
/// and a client on another.
class UDisksClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping returns from here before anything is set up, which is why the teardown has to
        // cope with a missing connection.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no private bus (the tests run under dbus-run-session)";
        serviceBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
                QDBusConnection::SessionBus, QStringLiteral("fake-udisks")));
        // The object is registered before the service name is claimed, so that whoever sees the
        // name can already reach it. As it is registered with its subpaths, the one fake answers
        // for each device and drive below.
        ASSERT_TRUE(serviceBus->registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"),
                                                      &service, QDBusConnection::SubPath));
        ASSERT_TRUE(serviceBus->registerService(UDisksClient::service));
        client = std::make_unique<UDisksClient>(QDBusConnection::sessionBus());
    }

    void TearDown() override
    {
        // The client goes first, while the service it talks to is still there.
        client.reset();
        if (serviceBus) {
            serviceBus->unregisterService(UDisksClient::service);
            serviceBus->unregisterObject(QStringLiteral("/org/freedesktop/UDisks2"),
                                         QDBusConnection::UnregisterTree);
            // The connection is held by name inside Qt as well, so dropping this object does not
            // close it; the call below does.
            serviceBus.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-udisks"));
        }
    }

    /// Ejects and waits for the answer.
    std::optional<Status> eject(const QString &mountPoint)
    {
        std::optional<Status> outcome;
        client->unmountAndEject(mountPoint, [&](Status status) { outcome = std::move(status); });
        (void)QTest::qWaitFor([&] { return outcome.has_value(); }, 5000);
        // Empty if no answer came within five seconds, which tests tell apart from an answer that
        // reports a failure.
        return outcome;
    }

    // The client is not handed this clock, yet its deadline follows it, as the test with the
    // silent service shows. It is declared before the client and so outlives it.
    platform::ManualClock clock;
    FakeUDisks service;
    std::unique_ptr<QDBusConnection> serviceBus;
    std::unique_ptr<UDisksClient> client;
};

// Ejecting wins where a drive offers both, as with the stick. Powering off is the choice for a
// drive that cannot eject, and a drive that can do neither is only unmounted, as is a loop device,
// which has no drive.
TEST_F(UDisksClientTest, UnmountsAndThenEjectsPowersOffOrLeavesTheDrive)
{
    const QString stick = kDrives + QStringLiteral("Stick");
    const QString disk = kDrives + QStringLiteral("UsbDisk");
    const QString internal = kDrives + QStringLiteral("Nvme");
    service.addDrive(stick, true, true);
    service.addDrive(disk, false, true);
    service.addDrive(internal, false, false);
    service.addFileSystem(QStringLiteral("sdb1"), "/media/me/STICK", stick);
    service.addFileSystem(QStringLiteral("sdc1"), "/media/me/My Disk", disk);
    service.addFileSystem(QStringLiteral("nvme0n1p3"), "/mnt/data", internal);
    service.addFileSystem(QStringLiteral("loop0"), "/media/me/Image", QStringLiteral("/"));
    // The opened device names no drive of its own. The client has to go through its backing device
    // sdd1 both to lock it and to find the disk to power off.
    service.addEncrypted(QStringLiteral("sdd1"), disk);
    service.addFileSystem(QStringLiteral("dm_2d0"), "/media/me/Secret", QStringLiteral("/"),
                          kBlockDevices + QStringLiteral("sdd1"));

    const struct
    {
        const char *mountPoint;
        QStringList calls;
    } cases[] = {
        { "/media/me/STICK", { QStringLiteral("sdb1 Unmount"), QStringLiteral("Stick Eject") } },
        { "/media/me/My Disk",
          { QStringLiteral("sdc1 Unmount"), QStringLiteral("UsbDisk PowerOff") } },
        { "/mnt/data", { QStringLiteral("nvme0n1p3 Unmount") } },
        { "/media/me/Image", { QStringLiteral("loop0 Unmount") } },
        { "/media/me/Secret",
          { QStringLiteral("dm_2d0 Unmount"), QStringLiteral("sdd1 Lock"),
            QStringLiteral("UsbDisk PowerOff") } },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.mountPoint);
        // One service serves all rows, so the record is emptied before each. The fake does not
        // change its objects on an unmount, so the rows do not affect each other.
        service.calls.clear();
        const auto outcome = eject(QString::fromUtf8(row.mountPoint));
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->ok()) << outcome->error().toStdString();
        EXPECT_EQ(service.calls, row.calls);
    }
}

TEST_F(UDisksClientTest, ReportsTheServicesRefusalAndGoesNoFurther)
{
    const QString stick = kDrives + QStringLiteral("Stick");
    service.addDrive(stick, true, true);
    service.addFileSystem(QStringLiteral("sdb1"), "/media/me/STICK", stick);
    // The text must reach the caller unchanged, as it is the service's own account of what went
    // wrong.
    service.failures[kFilesystem + QStringLiteral(".Unmount")]
            = QStringLiteral("Error unmounting /dev/sdb1: target is busy");

    auto outcome = eject(QStringLiteral("/media/me/STICK"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error(), QStringLiteral("Error unmounting /dev/sdb1: target is busy"));
    EXPECT_EQ(service.calls, QStringList{ QStringLiteral("sdb1 Unmount") }) << "no eject";

    // The stick is still listed as mounted, since the fake only records calls. The same volume can
    // thus be tried again, this time with a refusal at the second step.
    service.failures.clear();
    service.failures[kDrive + QStringLiteral(".Eject")] = QStringLiteral("Not permitted");
    service.calls.clear();
    outcome = eject(QStringLiteral("/media/me/STICK"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok()) << "unmounted but not ejected is not success";
    EXPECT_EQ(outcome->error(), QStringLiteral("Not permitted"));
}

TEST_F(UDisksClientTest, AVolumeTheServiceDoesNotKnowIsAnError)
{
    // The known mount point is the beginning of the one asked for, so a comparison by prefix would
    // unmount the wrong volume.
    service.addFileSystem(QStringLiteral("sdb1"), "/media/me/Data", QStringLiteral("/"));
    const auto outcome = eject(QStringLiteral("/media/me/Data2"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok());
    EXPECT_TRUE(outcome->error().contains(QStringLiteral("/media/me/Data2")));
    EXPECT_TRUE(service.calls.isEmpty());
}

TEST_F(UDisksClientTest, AServiceThatNeverAnswersFailsAtTheDeadlineAndALateAnswerIsIgnored)
{
    service.holdCalls = true;
    int answers = 0;
    std::optional<Status> outcome;
    client->unmountAndEject(QStringLiteral("/media/me/STICK"), [&](Status status) {
        ++answers;
        outcome = std::move(status);
    });
    // Waits until the request has arrived, so that there is a call outstanding when the clock
    // moves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.held.isEmpty(); }, 5000));
    // Stops one tick short of the deadline, where nothing may have been reported yet. The single
    // tick after it must bring the failure, which pins the deadline to the exact value.
    clock.advance(std::chrono::duration_cast<platform::Duration>(platform::Volumes::ejectTimeout)
                  - platform::Duration(1));
    EXPECT_FALSE(outcome.has_value());
    clock.advance(platform::Duration(1));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok());
    EXPECT_FALSE(outcome->error().isEmpty());

    // Answers the held call after the client has already reported the timeout.
    serviceBus->send(service.held.first().createErrorReply(
            QStringLiteral("org.freedesktop.UDisks2.Error.Failed"), QStringLiteral("late")));
    // The client lets go of its pending call once the answer is in.
    ASSERT_TRUE(QTest::qWaitFor(
            [&] { return client->findChildren<QDBusPendingCallWatcher *>().isEmpty(); }, 5000));
    // The callback must have run once only: a second run would report an outcome for a request the
    // caller considers finished.
    EXPECT_EQ(answers, 1);
}

TEST_F(UDisksClientTest, NoServiceOnTheBusIsAnError)
{
    // Only the name is given up, so the bus has no owner to deliver the call to. The client must
    // turn that into a failed status with a message.
    serviceBus->unregisterService(UDisksClient::service);
    const auto outcome = eject(QStringLiteral("/media/me/STICK"));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->ok());
    EXPECT_FALSE(outcome->error().isEmpty());
}

} // namespace
