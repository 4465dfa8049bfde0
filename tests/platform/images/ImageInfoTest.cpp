/*
 * Checks that pixelSize() takes an image's dimensions from the file's content, and gives an empty
 * optional for what is not a readable regular image file. The tests write their files into a
 * TestDir of their own, and encoded() supplies real image bytes held in memory, so that a case can
 * pair any format with any file name or cut the bytes short.
 */
#include "images/ImageInfo.h"

#include "TestDir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::ImageInfo;

namespace {

// The format has to be named because a buffer has no file suffix to infer it from. A failed write
// records a test failure and still returns whatever bytes there are.
QByteArray encoded(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

TEST(ImageInfo, ReadsTheStoredSizeOfImagesWhateverTheirName)
{
    TestDir dir;
    const struct
    {
        const char *name;
        QSize size;
        const char *format;
    } cases[] = {
        { "photo.jpg", QSize(4032, 3024), "jpeg" }, { "shot.png", QSize(1920, 1080), "png" },
        { "map.ppm", QSize(17, 3), "ppm" },         { "old.bmp", QSize(1, 1), "bmp" },
        { "misnamed.txt", QSize(64, 48), "png" },
    };
    for (const auto &row : cases) {
        const QString path
                = dir.makeFile(QString::fromUtf8(row.name), encoded(row.size, row.format));
        EXPECT_EQ(ImageInfo::pixelSize(path), std::optional<QSize>(row.size)) << row.name;
    }
}

TEST(ImageInfo, ReadsTheHeaderOnly)
{
    TestDir dir;
    // A PNG whose pixel data is garbage: it cannot be decoded, yet its
    // header still tells the size.
    const QByteArray whole = encoded(QSize(640, 480), "png");
    // A PNG chunk starts with a four-byte length, then its type. Keeping pixels + 4 bytes
    // therefore leaves the header chunk and the name IDAT intact, and the 64 x characters stand
    // where compressed data should be.
    const auto pixels = whole.indexOf("IDAT");
    ASSERT_GT(pixels, 0);
    const QString path = dir.makeFile(QStringLiteral("broken.png"),
                                      whole.left(pixels + 4) + QByteArray(64, 'x'));
    // Proves the premise: since a full decode fails, the size found below cannot come from decoded
    // pixels.
    ASSERT_TRUE(QImage(path).isNull());
    EXPECT_EQ(ImageInfo::pixelSize(path), std::optional<QSize>(QSize(640, 480)));
}

TEST(ImageInfo, HasNothingForWhatIsNotARegularImageFile)
{
    TestDir dir;
    const QString text = dir.makeFile(QStringLiteral("notes.txt"), "just words");
    const QString empty = dir.makeFile(QStringLiteral("empty.png"));
    const QString folder = dir.makeFolder(QStringLiteral("folder.png"));
    const QString fifo = dir.path(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = dir.path(QStringLiteral("socket.png"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first and filled to one byte less than its capacity, so that sun_path stays
    // terminated however long the path is.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof address.sun_path - 1);
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // The content is a valid image, so only the permissions removed next keep its size from being
    // read.
    const QString unreadable
            = dir.makeFile(QStringLiteral("locked.png"), encoded(QSize(8, 8), "png"));
    ::chmod(QFile::encodeName(unreadable).constData(), 0);

    // A pipe nobody writes to would block an open or a read for ever; the
    // test would hang rather than fail.
    for (const QString &path : { text, empty, folder, fifo, socketPath, unreadable,
                                 QStringLiteral("/dev/zero"), dir.path(QStringLiteral("none")) })
        EXPECT_EQ(ImageInfo::pixelSize(path), std::nullopt) << path.toStdString();
    ::close(fd);
}

} // namespace
