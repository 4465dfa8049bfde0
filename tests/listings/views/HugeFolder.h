#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

/// The name of the numbered item at the position, as the huge folder and
/// makeNumberedFiles() name them: "item-000042.png".
inline QString numberedName(int index, const QString &suffix = QStringLiteral("png"))
{
    return QStringLiteral("item-%1.%2").arg(index, 6, 10, QLatin1Char('0')).arg(suffix);
}

/// Makes empty numbered files in the folder, quickly.
inline void makeNumberedFiles(const QString &folder, int count,
                              const QString &suffix = QStringLiteral("png"))
{
    for (int i = 0; i < count; ++i) {
        const QByteArray path
                = QFile::encodeName(folder + QLatin1Char('/') + numberedName(i, suffix));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

/// A folder of 100,000 empty image files, made once for the test program
/// (in memory where the machine has a memory file system) and removed when
/// it ends. Tests only read it.
inline QUrl hugeFolder()
{
    static constexpr int count = 100'000;
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/quaddle-huge-XXXXXX"));
        makeNumberedFiles(made->path(), count);
        return made;
    }();
    return QUrl::fromLocalFile(folder->path() + QLatin1Char('/'));
}
