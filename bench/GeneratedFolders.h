#pragma once

// The folders the benchmarks list, generated with the names real folders hold.

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <random>

namespace bench {

/// A mix of what real folders hold: camera images, documents, archives with
/// two-part suffixes, names without a suffix, non-ASCII names, mixed case.
inline QString itemName(int index, std::mt19937 &random)
{
    static const char *const patterns[]{
        "IMG_%1.JPG",        "Report %1 final.pdf", "notes-%1.txt",      "Résumé %1.docx",
        "archive-%1.tar.gz", "song %1 (live).mp3",  "Übersicht %1.xlsx", "README-%1",
        "photo_%1.png",      "main%1.cpp",          "Screenshot %1.png", "data.%1.json",
        "Video %1.mkv",      "presentation_%1.odp", "backup %1.zip",     "budget %1.ods",
        "script_%1.sh",      "CHANGELOG %1.md",     "invoice-%1.PDF",
    };
    return QString::fromUtf8(patterns[random() % std::size(patterns)]).arg(index);
}

/// Makes the folder at the path with `count` items named by itemName() from
/// a generator with the seed (the count unless told), so that the same seed
/// always gives the same names: one item in twenty a folder, the others
/// empty files.
inline void makeFolder(const QString &path, int count, int seed = -1)
{
    QDir().mkpath(path);
    std::mt19937 random(seed < 0 ? count : seed);
    for (int i = 0; i < count; ++i) {
        const QByteArray encoded = QFile::encodeName(path + u'/' + itemName(i, random));
        if (i % 20 == 0) {
            ::mkdir(encoded.constData(), 0755);
            continue;
        }
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace bench
