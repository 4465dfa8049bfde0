/*
 * Exercises reading and opening of paths against real file system objects: plain and empty files,
 * links, pipes, a socket, folders and device nodes. Each answer has two layers. The outer result
 * fails when something is there but cannot or must not be read, and the optional inside is empty
 * when nothing is there. The tests build their objects in a temporary folder of their own, so none
 * depends on what another one left behind.
 */
#include "files/RegularFile.h"

#include "TestDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::RegularFile;

// A missing file is a success without a value, while an unreadable one is an error with a message.
// Callers rely on the difference, so each case checks the outer result before it looks at the
// optional.
TEST(RegularFile, ReadsFilesAndTellsMissingFromUnreadable)
{
    TestDir dir;
    dir.makeFile(QStringLiteral("plain"), QByteArray("hello"));
    dir.makeFile(QStringLiteral("empty"), QByteArray());

    auto plain = RegularFile::read(dir.path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.ok());
    ASSERT_TRUE(plain->has_value());
    EXPECT_EQ(**plain, QByteArray("hello"));

    auto empty = RegularFile::read(dir.path(QStringLiteral("empty")));
    ASSERT_TRUE(empty.ok());
    // The fallback "x" tells an empty file from a missing one: an empty optional would give "x"
    // here, not an empty array.
    EXPECT_EQ(empty->value_or("x"), QByteArray());

    auto missing = RegularFile::read(dir.path(QStringLiteral("missing")));
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());

    // The link itself exists but its target does not. Reading follows the link, so the outcome is
    // the same as for a missing file.
    ASSERT_EQ(::symlink("nowhere",
                        QFile::encodeName(dir.path(QStringLiteral("dangling"))).constData()),
              0);
    auto dangling = RegularFile::read(dir.path(QStringLiteral("dangling")));
    ASSERT_TRUE(dangling.ok());
    EXPECT_FALSE(dangling->has_value());

    ::chmod(QFile::encodeName(dir.path(QStringLiteral("plain"))).constData(), 0);
    // Mode 0 stops only a user without root's override, so this check needs the tests to run as an
    // ordinary user.
    auto unreadable = RegularFile::read(dir.path(QStringLiteral("plain")));
    EXPECT_FALSE(unreadable.ok());
    EXPECT_FALSE(unreadable.error().isEmpty());
}

TEST(RegularFile, RefusesPipesSocketsFoldersAndOversizedFilesWithoutWaiting)
{
    TestDir dir;
    const QString fifo = dir.path(QStringLiteral("fifo"));
    // Opening a pipe for reading normally blocks until a writer turns up, and none ever does here.
    // A regression would therefore show as a hang rather than a failed check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(RegularFile::read(fifo).ok());
    EXPECT_FALSE(RegularFile::isRegular(fifo));

    const QString socketPath = dir.path(QStringLiteral("socket"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    // The strict comparison leaves room for at least one byte after the path. As the address was
    // zero-initialized, that byte is the terminator which the copy below leaves out.
    ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    EXPECT_FALSE(RegularFile::read(socketPath).ok());
    ::close(fd);

    dir.makeFolder(QStringLiteral("folder"));
    EXPECT_FALSE(RegularFile::read(dir.path(QStringLiteral("folder"))).ok());
    // This device never reaches an end, so reading it until end of file would not finish.
    EXPECT_FALSE(RegularFile::read(QStringLiteral("/dev/zero")).ok());

    dir.makeFile(QStringLiteral("big"), QByteArray(100, 'x'));
    // The limit is inclusive: a file of 100 bytes is refused with a limit of 99 and accepted with
    // 100.
    EXPECT_FALSE(RegularFile::read(dir.path(QStringLiteral("big")), 99).ok());
    EXPECT_TRUE(RegularFile::read(dir.path(QStringLiteral("big")), 100).ok());
    EXPECT_TRUE(RegularFile::isRegular(dir.path(QStringLiteral("big"))));
}

TEST(RegularFile, OpensRegularFilesOnlyAndTellsTheirStatus)
{
    TestDir dir;
    // A whole number of seconds, because the status is compared in seconds below.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    const QString plain = dir.makeFile(QStringLiteral("plain.png"), QByteArray("hello"), modified);
    ASSERT_EQ(
            ::symlink("plain.png", QFile::encodeName(dir.path(QStringLiteral("link"))).constData()),
            0);
    // The link must give the status of its target: size 5 for "hello" and the target's
    // modification time, not the link's own.
    for (const QString &path : { plain, dir.path(QStringLiteral("link")) }) {
        SCOPED_TRACE(path.toStdString());
        auto opened = RegularFile::open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        ASSERT_TRUE(opened->has_value());
        const auto &file = (*opened)->file;
        EXPECT_EQ(file->readAll(), QByteArray("hello"));
        EXPECT_EQ((*opened)->size, 5);
        EXPECT_EQ((*opened)->modified, modified.toSecsSinceEpoch());
    }

    auto missing = RegularFile::open(dir.path(QStringLiteral("missing")));
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());

    const QString fifo = dir.path(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    dir.makeFolder(QStringLiteral("folder"));
    // Even the harmless null device is refused, since the kind of the object decides and not what
    // reading it would do.
    for (const QString &path :
         { fifo, dir.path(QStringLiteral("folder")), QStringLiteral("/dev/null") }) {
        SCOPED_TRACE(path.toStdString());
        const auto refused = RegularFile::open(path);
        EXPECT_FALSE(refused.ok());
        EXPECT_FALSE(refused.error().isEmpty());
    }
}
